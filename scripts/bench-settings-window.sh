#!/usr/bin/env bash
# Time from starting the Linux program without a file to its settings window being
# on screen (mapped and visible), median of ten runs under Xvfb.
#
#   scripts/bench-settings-window.sh [path to the orvane executable]
#   (default: the program ./run.sh or ./test.sh built)
#
# Prints one line: "settings window shown: <median> ms (median of 10 runs; <all runs>)".
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-folders.sh"
program=${1:-$(built_linux_program)}
runs=10
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
mkdir -p "$work/orvane"
cp "$program" "$work/orvane/orvane"
cp "$(dirname "$program")/liborvane_qt.so" "$work/orvane/"  # the Qt module the window needs

# One run in a display of its own, so Xvfb's start is not timed. Xvfb now and then
# refuses a connection made at the same moment as another one (the polling below);
# a run whose program could not connect is run again rather than counted.
one_run() {
  local attempt
  for attempt in 1 2 3; do
    one_attempt && return 0
  done
  return 1
}

one_attempt() {
  "$root/scripts/with-display.sh" bash -c '
    now_us() { local t; t=$(date +%s%N); echo $((t / 1000)); }
    start=$(now_us)
    "$0" &
    pid=$!
    # Poll in 2 ms steps: xdotool'"'"'s own --sync waits in half-second steps.
    until xdotool search --onlyvisible --name "^PDF作成Orvane\$" >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || { echo "the program ended without showing its window" >&2; exit 1; }
      sleep 0.002
    done
    end=$(now_us)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(( (end - start) / 1000 ))' "$work/orvane/orvane"
}

times=()
for _ in $(seq "$runs"); do
  times+=("$(one_run)")
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=$(( (sorted[runs / 2 - 1] + sorted[runs / 2]) / 2 ))
echo "settings window shown: ${median} ms (median of ${runs} runs; ${times[*]} ms)"

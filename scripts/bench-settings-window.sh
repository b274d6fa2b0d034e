#!/usr/bin/env bash
# Time from starting the Linux program without a file to its settings window being
# on screen (mapped and visible), median of ten runs under Xvfb.
#
#   scripts/bench-settings-window.sh [path to the orvane executable]   (default: build/linux/bin/orvane)
#
# Prints one line: "settings window shown: <median> ms (median of 10 runs; <all runs>)".
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/linux/bin/orvane}
runs=10
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

if [ -z "${ORVANE_BENCH_IN_XVFB:-}" ]; then
  export ORVANE_BENCH_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$program"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
mkdir -p "$work/orvane"
cp "$program" "$work/orvane/orvane"
# The GUI toolkit module the program loads from its own folder.
cp "$(dirname "$program")"/*.so "$work/orvane/" 2>/dev/null || true
cp "$(dirname "$program")/liborvane_qt.so" "$work/orvane/"  # the Qt module the window needs

now_us() { local t; t=$(date +%s%N); echo $((t / 1000)); }

times=()
for _ in $(seq "$runs"); do
  start=$(now_us)
  "$work/orvane/orvane" &
  pid=$!
  # Poll in 2 ms steps (xdotool's own --sync waits in half-second steps). Polling
  # with no pause at all floods Xvfb with connections, and the program's own
  # connection is then refused.
  until xdotool search --onlyvisible --name '^PDF作成Orvane$' >/dev/null 2>&1; do
    sleep 0.002
    kill -0 "$pid" 2>/dev/null || { echo "the program ended without showing its window" >&2; exit 1; }
  done
  end=$(now_us)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  times+=($(( (end - start) / 1000 )))
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=$(( (sorted[runs / 2 - 1] + sorted[runs / 2]) / 2 ))
echo "settings window shown: ${median} ms (median of ${runs} runs; ${times[*]} ms)"

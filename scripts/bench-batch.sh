#!/usr/bin/env bash
# What a drop of several files costs: eight PostScript files of 40 pages in one drop,
# which the program may convert several at once (as many at a time as it has cores),
# against the same eight Ghostscript runs one after another, each with the very
# command the program runs. BATCH_ROUNDS rounds (the order of the two swaps from
# round to round); the figure is the median of the per-round ratios, next to the
# median times. Then the peak memory of the whole drop (the program and everything
# it started, summed at one moment) against that of one file through the program.
#
# Usage: scripts/bench-batch.sh [build-dir]   (default build/release; BATCH_ROUNDS=7)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folders.sh
build=${1:-$release_build}
rounds=${BATCH_ROUNDS:-7}
files=8
pages=40
memory_runs=3  # the largest of a few sampled peaks: a sample can fall just beside one
((rounds >= 1)) || { echo "BATCH_ROUNDS must be at least 1" >&2; exit 2; }

build_program_for_measuring "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program" "$work/config" "$work/recording" "$work/commands" "$work/files"
cp "$build/bin/orvane" "$build/bin/liborvane_qt.so" "$work/program/"  # no Setting.ini: Default mode
program=$work/program/orvane
# No settings of the person running this, and no display: the drop runs as a script's.
export XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY

# One page of text and filled and stroked curves, written out as a printer driver
# would (no loops in PostScript), so Ghostscript has real drawing to turn into PDF:
# about a second per file of 40 pages on an ordinary core.
write_postscript() {
  awk -v pages="$pages" 'BEGIN {
    srand(1)
    print "%!PS-Adobe-3.0"; printf "%%%%Pages: %d\n%%%%EndComments\n", pages
    for (p = 1; p <= pages; p++) {
      printf "%%%%Page: %d %d\n/Helvetica findfont 9 scalefont setfont\n", p, p
      for (l = 0; l < 80; l++)
        printf "40 %d moveto (Page %d, line %d: the quick brown fox jumps over the lazy dog 0123456789) show\n",
          800 - l * 10, p, l + 1
      for (k = 0; k < 400; k++) {
        printf "newpath %d %d moveto", rand() * 595, rand() * 842
        for (s = 0; s < 6; s++)
          printf " %d %d %d %d %d %d curveto", rand() * 595, rand() * 842, rand() * 595, rand() * 842,
            rand() * 595, rand() * 842
        printf " closepath %.2f %.2f %.2f setrgbcolor %s\n", rand(), rand(), rand(), k % 2 ? "fill" : "stroke"
      }
      print "showpage"
    }
    print "%%EOF"
  }'
}

# Separate files with the same content: the work is the same for each, and writing
# one and copying it is quicker than drawing eight.
inputs=()
pdfs=()
write_postscript >"$work/files/f1.ps"
for ((i = 1; i <= files; i++)); do
  [ "$i" = 1 ] || cp "$work/files/f1.ps" "$work/files/f$i.ps"
  inputs+=("$work/files/f$i.ps")
  pdfs+=("$work/files/f$i.pdf")
done

# A `gs` that only writes down its arguments, one file per start (the program may
# start several at once), to learn the commands the program runs for the drop.
cat >"$work/recording/gs" <<EOF
#!/bin/sh
printf '%s\0' "\$@" >"\$(mktemp "$work/commands/XXXXXX")"
EOF
chmod +x "$work/recording/gs"
PATH="$work/recording:$PATH" "$program" "${inputs[@]}" >/dev/null 2>&1 || true
commands=("$work"/commands/*)
[ -s "${commands[0]}" ] || { echo "the program did not start gs" >&2; exit 1; }
((${#commands[@]} == files)) ||
  { echo "the program started gs ${#commands[@]} times for $files files" >&2; exit 1; }

# The two ways of converting the files. Both must leave every PDF; checked after each.
drop_on_program() { "$program" "${inputs[@]}"; }
gs_one_after_another() {
  local command arguments
  for command in "${commands[@]}"; do
    mapfile -d '' arguments <"$command"
    gs "${arguments[@]}" || return 1
  done
}

# Runs one way with its output discarded and sets `took` to the microseconds it took,
# by bash's own clock (no process is started to read the time).
took=0
timed_run() {
  local command=$1 start end pdf
  rm -f "${pdfs[@]}"
  start=${EPOCHREALTIME//[!0-9]/}
  "$command" >/dev/null 2>&1 || { echo "$command failed" >&2; return 1; }
  end=${EPOCHREALTIME//[!0-9]/}
  took=$((10#$end - 10#$start))
  for pdf in "${pdfs[@]}"; do
    [ -s "$pdf" ] || { echo "$command made no ${pdf##*/}" >&2; return 1; }
  done
}

# Alternating rounds, the order swapped from round to round; one line per round into
# the file named: the time of the drop and of the runs one after another (microseconds).
time_rounds() {
  local into=$1 i a b
  timed_run drop_on_program  # warm the caches for both, untimed
  timed_run gs_one_after_another
  : >"$into"
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
      timed_run drop_on_program; a=$took
      timed_run gs_one_after_another; b=$took
    else
      timed_run gs_one_after_another; b=$took
      timed_run drop_on_program; a=$took
    fi
    echo "$a $b" >>"$into"
  done
}

# Of the rounds in a file: the medians of the first and the second time (ms) and of
# the per-round ratio first/second.
summarise() {
  awk '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j > 0 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
      return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { a[NR] = $1; b[NR] = $2; r[NR] = $1 / $2 }
    END { printf "%.0f %.0f %.3f\n", median(a, NR) / 1000, median(b, NR) / 1000, median(r, NR) }' "$1"
}

# The resident memory (kB) of a process and all its descendants at one moment, into
# `tree_kb`. Without /proc/<pid>/task/*/children (not every kernel has it) the parent
# of each process is read from /proc/<pid>/stat, and a read costs up to a millisecond,
# so only processes started after the root are read: those with a higher number, and
# once the numbers have wrapped (the last one given out is below the root's), those
# up to the last one given out. Read in the order they were started, a parent comes
# before its children. A process that ends between the listing and the read is
# skipped. Shared pages count once per process, as the system's own figures do.
page_kb=$(($(getconf PAGESIZE) / 1024))
tree_kb=0
sample_tree() {
  local root=$1 last entry pid line rest
  local -a later=() wrapped=() fields
  local -A member=()
  { read -r last </proc/sys/kernel/ns_last_pid; } 2>/dev/null || last=$root  # no wrap seen
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    if ((pid >= root)); then
      later[pid]=1
    elif ((last < root && pid <= last)); then
      wrapped[pid]=1
    fi
  done
  tree_kb=0
  for pid in "${!later[@]}" "${!wrapped[@]}"; do  # indexed arrays list in ascending order
    { read -r line <"/proc/$pid/stat"; } 2>/dev/null || continue
    rest=${line##*) }  # the fields after the command name, which may hold blanks
    fields=($rest)     # numbers and the state letter only: nothing to expand
    if ((pid == root)) || [ -n "${member[${fields[1]}]:-}" ]; then
      member[$pid]=1
      tree_kb=$((tree_kb + fields[21] * page_kb))  # rss, in pages
    fi
  done
}

# Starts the program with the files named, in the background and itself the root of
# the tree (no shell of ours in between to count), and samples the tree every 20 ms
# until it has ended; sets `peak_kb` to the largest sum seen. The wait between samples is a read that
# times out on a pipe nobody writes to, so sampling starts no process of its own.
peak_kb=0
sampled_run() {
  local pid state pause status=0
  rm -f "${pdfs[@]}"
  exec {pause}<> <(:)
  "$program" "$@" >/dev/null 2>&1 &
  pid=$!
  peak_kb=0
  while { read -r state </proc/$pid/stat; } 2>/dev/null; do
    state=${state##*) }
    [ "${state%% *}" != Z ] || break
    sample_tree "$pid"
    ((tree_kb <= peak_kb)) || peak_kb=$tree_kb
    read -r -t 0.02 -u "$pause" _ || true
  done
  exec {pause}<&-
  wait "$pid" || status=$?
  ((status == 0)) || { echo "orvane failed on $# files (exit status $status)" >&2; return 1; }
}

# The largest peak of a few sampled runs of the program on the files named, into
# `largest_kb`.
largest_kb=0
largest_peak() {
  local i
  largest_kb=0
  for ((i = 0; i < memory_runs; i++)); do
    sampled_run "$@"
    ((peak_kb <= largest_kb)) || largest_kb=$peak_kb
  done
}

load() { cut -d' ' -f1 /proc/loadavg; }
verdict() { if [ "$1" = 1 ]; then echo "goal met"; else echo "goal missed"; fi; }

line() { printf '  %-36s %s\n' "$1" "$2"; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cores=$(nproc)  # follows the CPU affinity, as the program's count does
at_once=$((cores < files ? cores : files))
echo "$files files of $pages pages: one drop on orvane against the same gs commands one after"
echo "another, $rounds alternating rounds (load average $(load) at the start):"
line "cores the program may use (nproc)" "$cores"
time_rounds "$work/rounds"
read -r drop sequential ratio < <(summarise "$work/rounds")
read -r goal met < <(awk -v c="$cores" -v r="$ratio" 'BEGIN { g = 1 / c + 0.15; printf "%.3f %d\n", g, r <= g }')
line "orvane, one drop of $files files" "median $drop ms"
line "gs $files times, one after another" "median $sequential ms"
line "median of the per-round ratios" "$ratio   (goal: at most 1/$cores + 0.15 = $goal) $(verdict "$met")"

largest_peak "${inputs[0]}"
one_kb=$largest_kb
largest_peak "${inputs[@]}"
drop_kb=$largest_kb
echo "peak memory of orvane and all it started, summed at one moment (sampled every 20 ms,"
echo "the largest of $memory_runs runs):"
line "one file" "$((one_kb / 1024)) MB"
line "one drop of $files files" "$((drop_kb / 1024)) MB = $(ratio_of "$drop_kb" "$one_kb") times one file"
line "N, the cores up to $files" "$at_once   (goal: the drop at most N times one file) $(verdict \
  "$((drop_kb <= at_once * one_kb))")"
echo "load average $(load) at the end"

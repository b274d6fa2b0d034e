#!/usr/bin/env bash
# Prints what the Linux program costs, measured from outside as a user or a script
# meets it. Figures only mean something on a quiet machine: the load average is
# printed with them.
#
#  1. Converting examples/sample.ps (Default mode, no completion action): the program
#     against Ghostscript run directly with the very command the program runs, and
#     against ps2pdf. PAIRS alternating pairs (the order swaps from pair to pair); the
#     figure is the median of the per-pair ratios, next to the median times.
#  2. The program's own cost: the program with a Ghostscript stand-in that only writes
#     a tiny PDF (a small C program built here) against that stand-in alone with the
#     very arguments the program gives it, OWN_PAIRS alternating pairs; the own cost is
#     the median of the per-pair differences, set against the start of a process that
#     does nothing (/bin/true, the median of its own pairs against the stand-in).
#  3. The time from starting the program without a file to its settings window being
#     shown (scripts/bench-settings-window.sh), when Xvfb is there.
#  4. A run whose Ghostscript writes one line of 64 and 192 MB without a line break,
#     with and without a display: seconds and peak memory (scripts/bench-long-line.sh).
#  5. Eight files of 40 pages in one drop, which the program converts several at once,
#     against the same Ghostscript commands one after another, BATCH_ROUNDS alternating
#     rounds: the median of the per-round ratios against 1/cores + 0.15, and the peak
#     memory of the whole drop against one file's (scripts/bench-batch.sh).
#  6. 5,000 files in one drop under `ulimit -n 1024`, with a Ghostscript stand-in:
#     seconds and peak memory, every run quick, and the first slow while the others'
#     output waits for its turn (scripts/bench-many-files.sh).
#
# Usage: scripts/benchmark.sh [build-dir]
#   (default build/release; PAIRS=30, OWN_PAIRS=300, BATCH_ROUNDS=7;
#   SECTIONS="2 5" runs only the sections named, all six by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folders.sh
build=${1:-$release_build}
pairs=${PAIRS:-30}
own_pairs=${OWN_PAIRS:-300}
((pairs >= 30)) || { echo "PAIRS must be at least 30" >&2; exit 2; }
sections=" ${SECTIONS:-1 2 3 4 5 6} "
wanted() { [[ $sections == *" $1 "* ]]; }

build_program_for_measuring "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program" "$work/config" "$work/recording" "$work/standin"
cp "$build/bin/orvane" "$work/program/"  # no Setting.ini beside it: Default mode, no action
cp "$build/bin/liborvane_qt.so" "$work/program/"  # the Qt module, there but not needed for this run
cp examples/sample.ps "$work/page.ps"
export XDG_CONFIG_HOME=$work/config  # no settings of the person running this either
program=$work/program/orvane
pdf=$work/page.pdf

# A `gs` that only writes down its arguments, to learn the command the program runs.
cat >"$work/recording/gs" <<EOF
#!/bin/sh
printf '%s\0' "\$@" >"$work/gs-arguments"
EOF
chmod +x "$work/recording/gs"
# A Ghostscript that only writes a tiny PDF where it is told to, as quick to start as
# a program can be: the program's whole run, end check included, with next to no
# Ghostscript in it.
cat >"$work/standin.c" <<'END'
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
static const char pdf[] = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "-sOutputFile=", 13) != 0) continue;
        int file = open(argv[i] + 13, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || write(file, pdf, sizeof pdf - 1) != (ssize_t)(sizeof pdf - 1)) return 1;
        close(file);
    }
    return 0;
}
END
cc -O2 -o "$work/standin/gs" "$work/standin.c"
PATH="$work/recording:$PATH" "$program" "$work/page.ps" >/dev/null 2>&1 || true
mapfile -d '' gs_arguments <"$work/gs-arguments"
[ "${#gs_arguments[@]}" -gt 0 ] || { echo "the program did not start gs" >&2; exit 1; }

# The commands compared. The conversions must leave the PDF; checked after timing.
convert_with_program() { "$program" "$work/page.ps"; }
convert_with_gs() { gs "${gs_arguments[@]}"; }
convert_with_ps2pdf() { ps2pdf "$work/page.ps" "$pdf"; }
program_with_standin() { PATH="$work/standin:$PATH" "$program" "$work/page.ps"; }
standin_alone() { "$work/standin/gs" "${gs_arguments[@]}"; }
empty_process() { /bin/true; }

# The CPU time (clock ticks, user and system) of this shell's ended children so far,
# into `ticks`; read without starting a process.
ticks=0
read_ticks() {
  local stat
  read -r stat </proc/$$/stat
  stat=${stat##*) }  # the fields after the command name
  read -r -a fields <<<"$stat"
  ticks=$((fields[13] + fields[14]))  # cutime and cstime
}

# Runs one command with its output discarded. Sets `took` to the microseconds it took,
# by bash's own clock (no process is started to read the time), and `cpu` to the
# clock ticks it used, itself and what it started.
took=0
cpu=0
timed_run() {
  local command=$1 makes_pdf=$2 start end before
  rm -f "$pdf"
  read_ticks; before=$ticks
  start=${EPOCHREALTIME//[!0-9]/}
  "$command" >/dev/null 2>&1 || { echo "$command failed" >&2; return 1; }
  end=${EPOCHREALTIME//[!0-9]/}
  read_ticks
  took=$((10#$end - 10#$start))
  cpu=$((ticks - before))
  if [ "$makes_pdf" = pdf ] && [ ! -s "$pdf" ]; then
    echo "$command made no PDF" >&2
    return 1
  fi
}

# Alternating pairs of two commands, the order swapped from pair to pair; writes one
# line per pair to the file named: both times (microseconds), both CPU times (ticks).
time_pairs() {
  local first=$1 second=$2 count=$3 makes_pdf=$4 into=$5 i a b a_cpu b_cpu
  timed_run "$first" "$makes_pdf"  # warm the caches for both, untimed
  timed_run "$second" "$makes_pdf"
  : >"$into"
  for ((i = 0; i < count; i++)); do
    if ((i % 2 == 0)); then
      timed_run "$first" "$makes_pdf"; a=$took a_cpu=$cpu
      timed_run "$second" "$makes_pdf"; b=$took b_cpu=$cpu
    else
      timed_run "$second" "$makes_pdf"; b=$took b_cpu=$cpu
      timed_run "$first" "$makes_pdf"; a=$took a_cpu=$cpu
    fi
    echo "$a $b $a_cpu $b_cpu" >>"$into"
  done
}

# Of the pairs in a file: the medians of the first and the second time (ms), of the
# per-pair ratio first/second and of the per-pair difference first-second (ms); then
# the mean CPU time per run of the first and the second (ms). A run's CPU time is
# counted in whole clock ticks, but the ticks of all runs add up exactly.
clock_tick=$(getconf CLK_TCK)
summarise() {
  awk -v hz="$clock_tick" '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j > 0 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
      return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { a[NR] = $1; b[NR] = $2; r[NR] = $1 / $2; d[NR] = $1 - $2; ca += $3; cb += $4 }
    END {
      printf "%.2f %.2f %.3f %.2f %.2f %.2f\n", median(a, NR) / 1000, median(b, NR) / 1000, median(r, NR),
        median(d, NR) / 1000, ca * 1000 / hz / NR, cb * 1000 / hz / NR
    }' "$1"
}

# One comparison of a conversion: the program against another command.
compare_conversion() {
  local other=$1 name=$2 goal=$3 mine theirs ratio difference mine_cpu theirs_cpu
  time_pairs convert_with_program "$other" "$pairs" pdf "$work/against-$name"
  read -r mine theirs ratio difference mine_cpu theirs_cpu < <(summarise "$work/against-$name")
  printf '  against %-22s median ratio %.3f%s\n' "$name:" "$ratio" "$goal"
  printf '      medians: orvane %s ms, %s %s ms; CPU time per run: orvane %s ms, %s %s ms\n' \
    "$mine" "$name" "$theirs" "$mine_cpu" "$name" "$theirs_cpu"
}

load() { cut -d' ' -f1 /proc/loadavg; }

echo "machine: $(nproc) cores, load average $(load) at the start"
if wanted 1; then
echo
echo "converting examples/sample.ps, $pairs alternating pairs, the median of the per-pair ratios:"
compare_conversion convert_with_gs gs "  (goal: at most 1.03; gs with the very command orvane runs)"
compare_conversion convert_with_ps2pdf ps2pdf ""
fi
if wanted 2; then
echo
echo "the program's own cost: orvane with a Ghostscript stand-in that writes a tiny PDF"
echo "against the stand-in alone, and an empty process start, $own_pairs alternating pairs, medians:"
time_pairs program_with_standin standin_alone "$own_pairs" pdf "$work/own-cost"
time_pairs standin_alone empty_process "$own_pairs" none "$work/empty-start"
read -r whole alone _ own whole_cpu alone_cpu < <(summarise "$work/own-cost")
read -r _ empty _ _ _ empty_cpu < <(summarise "$work/empty-start")
printf '  empty process start (/bin/true)          %6.2f ms   (CPU time %.2f ms)\n' "$empty" "$empty_cpu"
printf '  the stand-in alone                       %6.2f ms   (CPU time %.2f ms)\n' "$alone" "$alone_cpu"
printf '  orvane with the stand-in                 %6.2f ms   (CPU time %.2f ms)\n' "$whole" "$whole_cpu"
printf '  orvane'"'"'s own cost, per-pair difference   %6.2f ms\n' "$own"
printf '  of which above an empty process start    %6.2f ms   (goal: under 1 ms)\n' \
  "$(awk -v o="$own" -v e="$empty" 'BEGIN { print o - e }')"
fi
echo
echo "load average $(load) at the end"

if command -v xvfb-run >/dev/null && [ -x scripts/bench-settings-window.sh ]; then
  if wanted 3; then
    echo
    scripts/bench-settings-window.sh "$build/bin/orvane"
  fi
  if wanted 4; then
    echo
    scripts/with-display.sh scripts/bench-long-line.sh "$build/bin/orvane"
  fi
fi

if wanted 5; then
  echo
  scripts/bench-batch.sh "$build"
fi

if wanted 6; then
  echo
  scripts/bench-many-files.sh "$build/bin/orvane"
fi

#!/usr/bin/env bash
# Prints how much the program adds to a conversion: the whole program converting a
# one-page PostScript file (Default mode, no completion action) against the same
# Ghostscript command run directly, interleaved, RUNS times each; then the time from
# starting the program without a file to its settings window being shown.
# Usage: scripts/benchmark.sh [build-dir]   (default build/release; RUNS=10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-10}

# Configure once; the build is incremental, so an up-to-date tree costs nothing.
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/orvane" "$work/orvane"  # no Setting.ini beside it: Default mode, no action
cp "$build/bin/liborvane_qt.so" "$work/"  # the Qt module, there but not needed for this run
cp examples/sample.ps "$work/page.ps"

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1e6 }'; }

program_times=()
direct_times=()
for ((i = 0; i < runs; i++)); do
  rm -f "$work/page.pdf"
  t0=$(now); "$work/orvane" "$work/page.ps" >/dev/null 2>&1; t1=$(now)
  test -s "$work/page.pdf"
  program_times+=($((t1 - t0)))

  rm -f "$work/page.pdf"
  t0=$(now)
  gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite "-sOutputFile=$work/page.pdf" \
     -c 300000 setvmthreshold save pop -f "$work/page.ps" >/dev/null 2>&1
  t1=$(now)
  direct_times+=($((t1 - t0)))
done

program_ms=$(printf '%s\n' "${program_times[@]}" | median)
direct_ms=$(printf '%s\n' "${direct_times[@]}" | median)
echo "conversion, median of $runs runs:"
echo "  orvane          ${program_ms} ms"
echo "  gs directly     ${direct_ms} ms"
awk -v p="$program_ms" -v d="$direct_ms" 'BEGIN { printf "  ratio           %.3f  (goal: at most 1.03)\n", p / d }'

if [ -x scripts/bench-settings-window.sh ]; then
  scripts/bench-settings-window.sh "$build/bin/orvane"
fi

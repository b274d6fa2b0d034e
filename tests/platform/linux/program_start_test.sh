#!/usr/bin/env bash
# What the Linux program brings to every start, read from the built file (no timing:
# speed is measured by scripts/benchmark.sh). The program needs only libc at run time:
# the C++ runtime is linked in, since loading the shared one was most of what a
# conversion cost beyond starting Ghostscript. And it holds no iostreams, whose static
# initialisation builds the whole classic locale at every start.
#
#   program_start_test.sh <path to the orvane executable>
set -euo pipefail
program=$1
failed=0

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case $library in
    libc.so.* | ld-linux*.so.*) ;;
    *) echo "the program needs $library at run time (only libc is expected)"; failed=1 ;;
  esac
done

symbols=$(nm -C "$program" 2>/dev/null || true)  # none in a stripped program
if grep -q 'std::ios_base::Init::Init' <<<"$symbols"; then
  echo "the program holds iostreams (std::ios_base::Init): use stdio"
  failed=1
fi

exit "$failed"

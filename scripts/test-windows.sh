#!/usr/bin/env bash
# Builds the Windows program with MinGW-w64 in build/win64 and runs all its tests
# (the core's unit tests, the Win32 platform tests, orvane.exe end to end and its
# windows driven from outside) under Wine and Xvfb, in a Wine prefix made for this
# run, under both a Japanese (932) and a Western (1252) code page; and the installer,
# built and run in a prefix of its own under the Japanese code page.
# Exits non-zero on any failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-folders.sh"
build=$win64_build

"$root/scripts/build-windows.sh"

# Each run starts from empty sandboxes (the test programs make them under these); a
# read-only program folder that a broken run left is unlocked first.
"$root/tests/platform/win32/readonly_program.sh" cleanup "$build/tests/platform/win32/scratch-readonly"
rm -rf "$build"/tests/platform/win32/scratch-*

# One prefix for the whole run: creating it is the slow part of Wine's start.
work=$(mktemp -d /tmp/orvane-wine.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Inside the display: a server that stays up between the test programs (saves a start
# for each of them), the prefix made under it, then the tests. Wine's own services
# start with the prefix, on /dev/null: started by the first test instead they would
# keep that test's output pipe open and CTest waiting for it forever.
# Wine 8's server now and then drops its clients between two test programs ("wine
# client error: recvmsg: Connection reset by peer" as the next one starts, seen in
# two of three full runs here), and a hover under Xvfb may miss its moment: a test
# that fails gets one more run, and what fails twice fails the run.
"$root/scripts/with-display.sh" bash -c '
  wineserver -p
  wineboot -i >/dev/null 2>&1
  ctest --test-dir "$0" --output-on-failure --repeat until-pass:2 "$@"' "$build" "$@"

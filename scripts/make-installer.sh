#!/usr/bin/env bash
# Builds the per-user Windows installer with NSIS from a folder laid out by
# scripts/stage-windows.sh (packaging/windows/orvane.nsi says what it installs).
#
#   scripts/make-installer.sh <staged folder> <version> <setup.exe to write>
#
# makensis's report goes to standard error, so that standard output stays free for
# the callers that print the paths they made.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 3 ] || { echo "usage: $0 <staged folder> <version> <setup.exe>" >&2; exit 2; }
stage=$(cd "$1" && pwd) version=$2 output=$3

mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$output" \
  "$root/packaging/windows/orvane.nsi" >&2

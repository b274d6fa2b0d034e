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

# The installer records the names it installs, separated by "|", to remove on an
# upgrade those a later version no longer carries.
[ "$(find "$stage" -mindepth 1 -maxdepth 1 -name '*[|"$]*' | head -1)" = "" ] ||
  { echo "$0: a staged file name holds |, \" or \$" >&2; exit 1; }
staged=$(find "$stage" -mindepth 1 -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | paste -sd'|')
[ "$(find "$stage" -mindepth 1 -maxdepth 1 -not -type f | head -1)" = "" ] ||
  { echo "$0: the installer carries files only, not folders" >&2; exit 1; }

mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DSTAGED_FILES="$staged" -DOUTFILE="$output" \
  "$root/packaging/windows/orvane.nsi" >&2

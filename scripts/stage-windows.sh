#!/usr/bin/env bash
# Lays out what the Windows zip and the installer carry, in the given folder (made):
# orvane.exe, stripped, the README for Windows users, and beside orvane.exe the files a
# PDF/A needs: the output intent's definition and the freely licensed sRGB profile
# (Debian's icc-profiles-free, zlib licence; scripts/install-deps.sh installs it).
#
#   scripts/stage-windows.sh <orvane.exe> <folder>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 2 ] || { echo "usage: $0 <orvane.exe> <folder>" >&2; exit 2; }
exe=$1 stage=$2

mkdir -p "$stage"
cp "$exe" "$stage/orvane.exe"
x86_64-w64-mingw32-strip "$stage/orvane.exe"
cp "$root/assets/pdfa-output-intent.ps" "$stage/pdfa-output-intent.ps"
# The profile: ORVANE_SRGB_PROFILE when set, else the one the build put beside the
# program, else Debian's.
profile=${ORVANE_SRGB_PROFILE:-$(dirname "$exe")/sRGB.icc}
[ -r "$profile" ] || profile=/usr/share/color/icc/sRGB.icc
[ -r "$profile" ] || { echo "$profile is missing: install icc-profiles-free (scripts/install-deps.sh)" >&2; exit 1; }
cp "$profile" "$stage/sRGB.icc"
# Notepad on every Windows reads UTF-8 with a byte-order mark and CRLF line ends.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/packaging/windows/README.txt"; } > "$stage/README.txt"

#!/usr/bin/env bash
# Packs the Windows program into a zip: orvane.exe (statically linked, runs on a
# clean Windows) and a README for Windows users. Nothing needs an installer.
# Builds the cross build in build/win64 first. Prints the zip's path.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_WIN64_BUILD:-$root/build/win64}

"$root/scripts/build-windows.sh" --target orvane >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=orvane-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"
cp "$build/bin/orvane.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/orvane.exe"
# Notepad on every Windows reads UTF-8 with a byte-order mark and CRLF line ends.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/packaging/windows/README.txt"; } > "$stage/README.txt"

(cd "$build/package" && zip -q -r -X "$name.zip" "$name")
echo "$build/package/$name.zip"

#!/usr/bin/env bash
# Packs the Windows program two ways, from the same files (orvane.exe, statically
# linked so it runs on a clean Windows, and a README for Windows users): a portable
# zip, and the per-user installer orvane-<version>-setup.exe beside it.
# Builds the cross build in build/win64 first. Prints the zip's path on the first line
# and the installer's on the second.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-folders.sh"
build=$win64_build

"$root/scripts/build-windows.sh" --target orvane >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=orvane-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
"$root/scripts/stage-windows.sh" "$build/bin/orvane.exe" "$stage"

(cd "$build/package" && zip -q -r -X "$name.zip" "$name")
setup=$build/package/orvane-$version-setup.exe
"$root/scripts/make-installer.sh" "$stage" "$version" "$setup"
echo "$build/package/$name.zip"
echo "$setup"

#!/usr/bin/env bash
# Configures and builds the Windows program with MinGW-w64 in build/win64 (or
# $ORVANE_WIN64_BUILD), installing what is missing first. Extra arguments go to
# `cmake --build`, for example `--target orvane`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-folders.sh"
build=$win64_build

"$root/scripts/install-deps.sh"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 "$@"

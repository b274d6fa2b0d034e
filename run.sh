#!/usr/bin/env bash
# The main job: installs what is missing, builds the Linux program and converts the
# PostScript file that ships in examples/ into a PDF, then prints the PDF's path.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/build-folders.sh

scripts/install-deps.sh --program-only
cmake -S . -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$release_build" -j"$(nproc)" >/dev/null

# Convert a copy, so the example in the tree stays as it shipped.
mkdir -p out
cp examples/sample.ps out/sample.ps
rm -f out/sample.pdf
"$release_build/bin/orvane" "$PWD/out/sample.ps"
test -s out/sample.pdf
echo "$PWD/out/sample.pdf"

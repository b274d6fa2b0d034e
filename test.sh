#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the Linux build (core unit tests, platform tests under Xvfb, end-to-end runs with the
# real Ghostscript), a core-only clang build with the fuzz targets, the Windows
# zip and installer, and the Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/build-folders.sh

scripts/install-deps.sh

echo "== Linux build and tests"
cmake -S . -B "$test_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$test_build" -j"$(nproc)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
# Each test that needs a display brings its own (scripts/with-display.sh).
ctest --test-dir "$test_build" --output-on-failure

echo "== Fuzzing (core only, clang)"
scripts/fuzz.sh

echo "== Windows package"
made=$(scripts/package-windows.sh)
zip=$(sed -n 1p <<<"$made")
setup=$(sed -n 2p <<<"$made")
unzip -l "$zip"
ls -l "$setup"

echo "== Windows build and tests under Wine"
scripts/test-windows.sh

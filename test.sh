#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the Linux build (core unit tests, platform tests under Xvfb, end-to-end runs with the
# real Ghostscript), a core-only clang build with the fuzz targets, the Windows
# zip and installer, and the Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

echo "== Linux build and tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/test -j"$(nproc)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
  ctest --test-dir build/test --output-on-failure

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

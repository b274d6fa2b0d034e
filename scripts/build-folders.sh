# The build folders every script of this project agrees on; sourced, not run.
#   ./run.sh         makes $release_build (the Linux program, no tests)
#   ./test.sh        makes $test_build (everything, with the tests), $fuzz_build and $win64_build
orvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
release_build=$orvane_root/build/release
test_build=$orvane_root/build/test
fuzz_build=$orvane_root/build/fuzz
win64_build=${ORVANE_WIN64_BUILD:-$orvane_root/build/win64}

# The Linux program a script works with when it is given none: the release build's,
# else the test build's, whichever ./run.sh or ./test.sh made.
built_linux_program() {
  local build
  for build in "$release_build" "$test_build"; do
    if [ -x "$build/bin/orvane" ]; then
      echo "$build/bin/orvane"
      return 0
    fi
  done
  echo "no built program in $release_build or $test_build: run ./run.sh or ./test.sh first" >&2
  return 1
}

# Builds the Linux program and its Qt module for the benchmark scripts: a release build
# without the tests, configured once; the build is incremental, so an up-to-date tree
# costs nothing.
build_program_for_measuring() {
  local build=$1
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$orvane_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target orvane orvane_qt >/dev/null
}

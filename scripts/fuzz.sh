#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one for a bounded
# time: ORVANE_FUZZ_SECONDS per target (default 20). Exits non-zero when a build fails
# or a target finds a crash, a hang or a broken property; the input that did it is
# kept in build/fuzz/artifacts/.
#
# The corpus grows in build/fuzz/corpus/ from run to run; the seeds are written afresh
# each time from the texts below, so nothing binary lives in the repository.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/build-folders.sh"
build=$fuzz_build
seconds="${ORVANE_FUZZ_SECONDS:-20}"

"$root/scripts/install-deps.sh"

# The whole build is instrumented for coverage and the sanitizers, so the fuzzer sees
# inside the library code too. ORVANE_CORE_ONLY keeps Qt out of it; the tests folder is
# configured because the fuzz targets live there, but only the fuzz targets (with the
# core and the fake they link) are built.
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="-O1 -g $sanitize" \
  -DORVANE_BUILD_TESTS=ON \
  -DORVANE_CORE_ONLY=ON \
  -DORVANE_FUZZ=ON >/dev/null
targets=(fuzz_profile fuzz_file_name)
cmake --build "$build" -j2 --target "${targets[@]}"

# --- seeds: small texts, one file each
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/fuzz_profile" "$seeds/fuzz_file_name"

# fuzz_profile: section, key, value, other section, other key (each ended by "\" and one
# byte), then the file content.
seed() { printf "$2" > "$seeds/$1"; }
seed fuzz_profile/lf 'PDFOUT\\ Path\\ Select\\ Command\\ Copy\\ [PDFOUT]\nPath=Default\n[Command]\nCopy=No\nOpen=Yes\nPDFOpen=Yes\nPSKill=No\n'
seed fuzz_profile/crlf 'Command\\ PSKill\\ Yes\\ PDFOUT\\ Path\\ [PDFOUT]\r\nPath=Default\r\n\r\n[Command]\r\nCopy=No\r\n\r\n'
seed fuzz_profile/bom 'pdfout\\ PATH\\ /srv/pdf\\ Command\\ Open\\ \xef\xbb\xbf[ PDFOUT ]\n  path = Default \n[Command]\nOpen=Yes'
seed fuzz_profile/duplicates 'Command\\ Copy\\ Yes\\ command\\ open\\ ; comment\nCopy=top\n[Command]\ncopy=1\nCOPY=2\nno equals sign\n[command]\nOpen=3\n'
seed fuzz_profile/new-section 'Command\\ Copy\\ No\\ X\\ k\\ [X]\nk=v'
seed fuzz_profile/not-text 'S\\ k\\ v\\ T\\ k\\ \x00\xff\xfe\n[S]\x00\nk=\xc3\x28\n[T]\nk=\x80\n'
seed fuzz_profile/quotes 'PDFOUT\\ Path\\ "/srv/out dir"\\ Command\\ Copy\\ [PDFOUT]\rPath= "/x y" \r[Command]\rCopy='"'"'Yes'"'"'\rPath\rk=a\x00b\r'
seed fuzz_profile/empty 'PDFOUT\\ Path\\ Default\\ \\ \\ '

# fuzz_file_name: "W" (Windows) or "P" (POSIX), the executable, then operations:
# "0" FileName, "1" Path, "2" Name, "3" Extension, each followed by its text.
seed fuzz_file_name/windows 'WC:\\\\Program Files\\\\Orvane\\\\orvane.exe\\ 0"C:\\\\My Files\\\\a.b.ps"\\ 0report.ps\\ 1C:\\\\out\\ 2archive.tar.gz\\ 2.profile\\ 3.pdf\\ 0""\\ 0"\\ '
seed fuzz_file_name/drop 'WC:\\\\orvane.exe\\ 0"C:\\\\My Files\\\\a b.ps" C:\\\\w\\\\表.ps "D:\\\\x\\\\\\" y" a\\\\\\\\\\"b """c""" \\ '
seed fuzz_file_name/posix 'P/opt/orvane/orvane\\ 0/home/u/出力/report.ps\\ 0/home/u/\\ 1\\ 2readme\\ 0'"'"'it'"'"'s $x.ps\\ '

# A few tokens of the INI format help the profile fuzzer build lines.
cat > "$build/profile.dict" <<'EOF'
"["
"]"
"="
";"
"\x0d\x0a"
"\x0a"
"\xef\xbb\xbf"
"[PDFOUT]"
"[Command]"
"Path="
"\x0d"
"\x22"
"'"
"\x00"
EOF

# --- runs
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
mkdir -p "$build/artifacts" "$build/logs"
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$target-")
  [ "$target" != fuzz_profile ] || options+=(-dict="$build/profile.dict")
  log="$build/logs/$target.log"
  if "$build/fuzzers/$target" "${options[@]}" "$corpus" "$seeds/$target" >"$log" 2>&1; then
    echo "$target: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo done), no crash"
  else
    echo "$target: FAILED, log $log" >&2
    tail -n 40 "$log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi

#!/usr/bin/env bash
# What the Linux program brings to every start, read from the built file (no timing:
# speed is measured by scripts/benchmark.sh). The program needs only libc at run time:
# the C++ runtime is linked in, since loading the shared one was most of what a
# conversion cost beyond starting Ghostscript. And it holds no iostreams, whose static
# initialisation builds the whole classic locale at every start.
#
# A run without a display that ends in a message (gs here does nothing, so no PDF
# comes) is checked too: only for what it loads, through the loader's own log.
#
#   program_start_test.sh <path to the orvane executable>
set -euo pipefail
program=$1
failed=0

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case $library in
    libc.so.* | ld-linux*.so.*) ;;
    *) echo "the program needs $library at run time (only libc is expected)"; failed=1 ;;
  esac
done

symbols=$(nm -C "$program" 2>/dev/null || true)  # none in a stripped program
if grep -q 'std::ios_base::Init::Init' <<<"$symbols"; then
  echo "the program holds iostreams (std::ios_base::Init): use stdio"
  failed=1
fi

# A run that ends in a message without any display says it on standard error and
# does not load the Qt module (and Qt under it) only to learn no window can be shown.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/idle-gs" "$work/config"
ln -s /bin/true "$work/idle-gs/gs"  # exits 0 and writes no PDF: the run fails
printf '%%!PS\nshowpage\n' >"$work/page.ps"
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" \
  PATH="$work/idle-gs:$PATH" LD_DEBUG=files "$program" "$work/page.ps" 2>&1 >/dev/null || true)
if ! grep -q 'PDFファイルを作成できませんでした' <<<"$said"; then
  echo "a failed run without a display did not say so on standard error:"
  echo "$said"
  failed=1
fi
if grep -qE 'file=[^ ]*(liborvane_qt|libQt6)' <<<"$said"; then
  echo "a failed run without a display loaded the Qt module:"
  grep -E 'file=[^ ]*(liborvane_qt|libQt6)' <<<"$said" | head -3
  failed=1
fi

exit "$failed"

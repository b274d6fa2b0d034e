#!/usr/bin/env bash
# The installed program folder, as a user gets it: `cmake --install` into a fresh
# prefix, the launcher checked, then the installed program started without a file
# (under Xvfb), "設 定" pressed with the mouse, and Setting.ini found beside it.
#
#   install_layout_test.sh <build folder>
set -euo pipefail

build=$1
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/opt/PDF Orvane"
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in orvane orvane.png orvane.desktop register-desktop.sh; do
  [ -e "$prefix/$file" ] || fail "$file missing from the program folder"
done
[ -x "$prefix/orvane" ] || fail "the program is not executable"
[ "$(identify -format '%wx%h' "$prefix/orvane.png")" = 32x32 ] || fail "the icon is not 32 x 32"

desktop="$prefix/orvane.desktop"
grep -qx "Exec=\"$prefix/orvane\" %F" "$desktop" || fail "Exec does not start the installed program with all the dropped files"
grep -qx "Icon=$prefix/orvane.png" "$desktop" || fail "Icon does not name the installed icon"
grep -qx 'MimeType=application/postscript;' "$desktop" || fail "PostScript files are not offered"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi

# The installed program, started without a file, shows its settings window; "設 定"
# stores Setting.ini in the program folder.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
(cd "$work" && exec "$prefix/orvane") &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^PDF作成Orvane$' | head -1)
[ -n "$window" ] || fail "no settings window"
# Command1 ("設 定"): 5220, 3300 twips, 1095 × 315, centre at 384, 230 px.
xdotool mousemove --window "$window" 384 230 click 1
for _ in $(seq 100); do [ -s "$prefix/Setting.ini" ] && break; sleep 0.05; done
expected=$'[PDFOUT]\nPath=Default\n[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n'
[ "$(cat "$prefix/Setting.ini"; echo x)" = "${expected}x" ] || fail "Setting.ini holds: $(cat "$prefix/Setting.ini")"
echo "install layout ok"

#!/usr/bin/env bash
# The installation as a user gets it: `cmake --install` into a fresh prefix laid out
# as /usr is, every file where the desktop and man look for it, then the installed
# program run from there: it finds its Qt module in lib/orvane/modules/ (its settings window
# shows), and "設 定" writes Setting.ini into $XDG_CONFIG_HOME/orvane/, not beside the
# program. Runs under Xvfb.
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

prefix="$work/staged prefix/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/orvane" ] || fail "bin/orvane missing or not executable"
[ -f "$prefix/lib/orvane/modules/liborvane_qt.so" ] || fail "the Qt module is not in lib/orvane/modules/"
[ "$(find "$prefix/bin" -type f | wc -l)" = 1 ] || fail "bin/ holds more than the program: $(ls "$prefix/bin")"

# Two launchers, each offered for PostScript and EPS files: orvane.desktop (one PDF a
# file, also in the application menu) and orvane-merge.desktop (all the files one PDF,
# only under "Open with").
for launcher in "orvane.desktop|Exec=orvane %F|" "orvane-merge.desktop|Exec=orvane --merge %F|NoDisplay=true"; do
  IFS='|' read -r name exec hidden <<<"$launcher"
  desktop="$prefix/share/applications/$name"
  [ -f "$desktop" ] || fail "no $name in share/applications/"
  desktop-file-validate "$desktop" || fail "$name does not validate"
  grep -qx "$exec" "$desktop" || fail "$name: Exec does not start orvane from the search path with the files"
  grep -qx 'Icon=orvane' "$desktop" || fail "$name: Icon does not name the themed icon"
  grep -qx 'MimeType=application/postscript;image/x-eps;' "$desktop" || fail "$name: PostScript and EPS files are not offered"
  if [ -n "$hidden" ]; then
    grep -qx "$hidden" "$desktop" || fail "$name is shown in the application menu"
  else
    ! grep -q '^NoDisplay=true' "$desktop" || fail "$name is hidden from the application menu"
  fi
done

for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvane.png"
  [ -f "$icon" ] || fail "no ${size} px icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size} px icon has another size"
done

# Each page read whole first: with pipefail, `zcat | grep -q` fails at random once a
# page is longer than zcat's first write, as grep quits at the first match and zcat
# then dies of SIGPIPE.
for page in share/man/man1/orvane.1.gz share/man/ja/man1/orvane.1.gz; do
  [ -f "$prefix/$page" ] || fail "$page missing"
  text=$(zcat "$prefix/$page")
  for section in XDG_CONFIG_HOME Setting.ini PSKill 1.5.6; do
    grep -q "$section" <<<"$text" || fail "$page does not mention $section"
  done
done
grep -q '^\.SH EXIT STATUS' <<<"$(zcat "$prefix/share/man/man1/orvane.1.gz")" || fail "the manual page has no exit status"
[ -f "$prefix/share/orvane/pdfa-output-intent.ps" ] || fail "share/orvane/pdfa-output-intent.ps missing"
for doc in copyright changelog.gz; do
  [ -f "$prefix/share/doc/orvane/$doc" ] || fail "share/doc/orvane/$doc missing"
done

# The installed program, with a home and configuration folder of its own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

[ "$(cd "$work" && "$prefix/bin/orvane" --version)" = "PDF作成Orvane 1.5.6" ] || fail "--version"

# Started without a file it shows its settings window, which needs the module.
(cd "$work" && exec "$prefix/bin/orvane") &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "^PDF作成Orvane$" | head -1 || true)
[ -n "$window" ] || fail "no settings window: the installed program did not find its module"
# Command1 ("設 定"): 5220, 4395 twips, 1095 × 315, centre at 384, 304 px.
xdotool mousemove --window "$window" 384 304 click 1
ini="$XDG_CONFIG_HOME/orvane/Setting.ini"
for _ in $(seq 100); do [ -s "$ini" ] && break; sleep 0.05; done
expected=$'[PDFOUT]\nPath=Default\nKind=Default\n[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n'
[ "$(cat "$ini" 2>/dev/null; echo x)" = "${expected}x" ] || fail "$ini holds: $(cat "$ini" 2>&1)"
[ "$(stat -c %a "$XDG_CONFIG_HOME/orvane")" = 700 ] || fail "the settings folder is not private to the user"
[ ! -e "$prefix/bin/Setting.ini" ] || fail "Setting.ini was written beside the installed program"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

# The saved settings are the ones the next run reads: a fixed folder set there
# receives the PDF of a conversion started from the installed program.
mkdir -p "$work/pdf" "$work/doc"
printf '[PDFOUT]\nPath=%s\n' "$work/pdf" > "$ini"
printf '%%!PS\n/Helvetica findfont 20 scalefont setfont 72 720 moveto (installed) show showpage\n' > "$work/doc/a.ps"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/orvane" "$work/doc/a.ps") || fail "the conversion failed"
[ -s "$work/pdf/a.pdf" ] || fail "the PDF is not in the folder that $ini names"

# A PDF/A: the installed program finds its output intent's definition from bin/ in
# ../share/orvane, where nothing lies beside it.
printf '[PDFOUT]\nPath=%s\nKind=PDFA\n' "$work/pdf" > "$ini"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/orvane" "$work/doc/a.ps") || fail "the PDF/A conversion failed"
pdfinfo -meta "$work/pdf/a.pdf" | grep -q "pdfaid:part='2'" || fail "the PDF/A's metadata does not say part 2"
echo "install layout ok"

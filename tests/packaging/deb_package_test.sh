#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the build, checked by
# lintian, installed for real with apt-get, used (a conversion by /usr/bin/orvane,
# the settings window loading its Qt module from /usr/lib/orvane/modules), the launcher and
# icons checked where the desktop looks for them, then removed again. The package
# never stays installed: removal runs on every way out of this script.
#
#   deb_package_test.sh <build folder> <source folder>      as root, under Xvfb
set -euo pipefail

build=$1
source=$2
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null || skip "no apt-get here"
installed() { dpkg-query -W -f='${Status}' orvane 2>/dev/null | grep -q 'install ok installed'; }
# An orvane the machine's owner installed is theirs: never replace or remove it.
installed && fail "a package orvane is installed already; this test would replace it"

work=$(mktemp -d)
pid=
ours=0
apt_quiet() { DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=120 "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; return 1; }; }
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  if [ "$ours" = 1 ] || installed; then
    apt_quiet remove --purge orvane || echo "could not remove orvane: run apt-get remove -y --purge orvane" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/package/orvane_1.5.6_amd64.deb"
[ -f "$deb" ] || fail "no orvane_1.5.6_amd64.deb: $(ls "$work/package")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in ghostscript libqt6widgets6 qt6-qpa-plugins 'xclip | wl-clipboard'; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
# Japanese printer fonts: Debian's Ghostscript maps the Gothic ones (GothicBBB-Medium,
# HeiseiKakuGo-W5) and the Mincho ones (Ryumin-Light, HeiseiMin-W3) to two fonts
# that are there only when a package provides them; without one, that text is Courier.
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in fonts-ipafont-gothic 'fonts-ipafont-mincho | fonts-japanese-mincho'; do
  [[ "$recommends" == *"$wanted"* ]] || fail "Recommends lacks $wanted: $recommends"
done

# No error, and none of the warnings a package of a private module used to get.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
! grep -q 'maintscript-calls-ldconfig' "$work/lintian.log" || fail "the package runs ldconfig for a private module"
dpkg-deb -e "$deb" "$work/control"
[ ! -e "$work/control/postinst" ] && [ ! -e "$work/control/postrm" ] || fail "the package has maintainer scripts"

# Installed for real. Every dependency is there already (install-deps.sh), so apt
# needs no network; recommendations are left out for the same reason.
ours=1
apt_quiet install --no-install-recommends "$deb" || fail "apt-get install"
installed || fail "the package is not installed after apt-get install"
[ "$(command -v orvane)" = /usr/bin/orvane ] || fail "orvane is not on the search path as /usr/bin/orvane"
[ "$(orvane --version)" = "PDF作成Orvane 1.5.6" ] || fail "--version of the installed program"

# A conversion by the installed program, with a home of its own and no display.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$work/doc" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$source/examples/sample.ps" "$work/doc/sample.ps"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY orvane "$work/doc/sample.ps" >"$work/run.log" 2>&1) \
  || { cat "$work/run.log" >&2; fail "the installed program did not convert"; }
pdftotext "$work/doc/sample.pdf" - | grep -q "Orvane sample page" || fail "the PDF does not hold the sample's text"

# The launchers and the icon where the desktop looks (XDG_DATA_DIRS defaults to
# /usr/local/share:/usr/share), both launchers offered for PostScript and EPS: one PDF a
# file, and all the files one PDF.
launcher=/usr/share/applications/orvane.desktop
merge_launcher=/usr/share/applications/orvane-merge.desktop
for desktop in "$launcher" "$merge_launcher"; do
  [ -f "$desktop" ] || fail "no $desktop"
  desktop-file-validate "$desktop" || fail "the installed $desktop does not validate"
  grep -qx 'Icon=orvane' "$desktop" || fail "the Icon of $desktop"
done
grep -qx 'Exec=orvane %F' "$launcher" || fail "the launcher's Exec"
grep -qx 'Exec=orvane --merge %F' "$merge_launcher" || fail "the merge launcher's Exec"
for size in 16 22 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/orvane.png
  [ -f "$icon" ] || fail "no $icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size} px"
done
# desktop-file-utils' trigger has read the launcher into the desktop's MIME cache.
for type in application/postscript image/x-eps; do
  offered=$(grep "^$type=" /usr/share/applications/mimeinfo.cache || true)
  for name in orvane.desktop orvane-merge.desktop; do
    [[ ";${offered#*=}" == *";$name;"* ]] || fail "$name is not offered for $type: $offered"
  done
done
[ -f /usr/share/man/man1/orvane.1.gz ] || fail "no manual page where man looks"
[ -f /usr/share/orvane/pdfa-output-intent.ps ] || fail "no /usr/share/orvane/pdfa-output-intent.ps"

# The settings window: the installed program finds its Qt module in /usr/lib/orvane/modules.
(cd "$work" && exec orvane) &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^PDF作成Orvane$' | head -1 || true)
[ -n "$window" ] || fail "the installed program shows no settings window"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

# And removed again, leaving nothing behind (purged: not even dpkg's record of it).
apt_quiet remove --purge orvane || fail "apt-get remove"
ours=0
installed && fail "still installed after apt-get remove"
! dpkg-query -W orvane >/dev/null 2>&1 || fail "dpkg still knows the package after the purge"
for path in /usr/bin/orvane /usr/lib/orvane "$launcher" "$merge_launcher" /usr/share/icons/hicolor/48x48/apps/orvane.png; do
  [ ! -e "$path" ] || fail "$path is left after removal"
done
echo "Debian package ok"

#!/usr/bin/env bash
# Screenshots of orvane.exe's two windows as Wine draws them, under a Japanese locale,
# in Wine's virtual desktop (which draws the window frames; bare Xvfb has no window
# manager to do it): docs/screenshots/wine-settings.png and wine-version.png, and the
# settings window at 144 dpi, wine-settings-144dpi.png.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-folders.sh"
build=$win64_build
tools=$build/tests/platform/win32/tools
out=$root/docs/screenshots
"$root/scripts/build-windows.sh" --target orvane screenshot_helper >/dev/null
mkdir -p "$out"

work=$(mktemp -d /tmp/orvane-shots.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/program"
cp "$build/bin/orvane.exe" "$work/program/"

ORVANE_SCREEN=1024x768 "$root/scripts/with-display.sh" bash -c '
  set -euo pipefail
  out=$1 tools=$2 work=$3
  wineboot -i >/dev/null 2>&1
  # Wine draws the caption buttons with its Marlett font (package fonts-wine), which
  # this Wine does not look up where Debian puts it.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  # Every program of the prefix in one virtual desktop, so the helper sees the windows.
  wine reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d 760x420 /f >/dev/null 2>&1
  wineserver -w  # the desktop is chosen when Wine starts again
  wine "$work/program/orvane.exe" >/dev/null 2>&1 &
  shoot() {
    local rect
    rect=$(wine "$tools/screenshot_helper.exe" "$1" | tr -d "\r")
    read -r x y w h <<<"$rect"
    # The virtual desktop sits at the top-left corner of the screen.
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$2"
    echo "$out/$2"
  }
  shoot settings wine-settings.png
  shoot about wine-version.png

  # The settings window once more at 144 dpi (150 %), in a desktop that holds it.
  wineserver -k
  wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wine reg add "HKCC\\Software\\Fonts" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d 1000x640 /f >/dev/null 2>&1
  wineserver -w
  wine "$work/program/orvane.exe" >/dev/null 2>&1 &
  shoot settings wine-settings-144dpi.png
' shots "$out" "$tools" "$work"

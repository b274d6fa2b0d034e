#!/usr/bin/env bash
# Screenshots of the settings window and the version window, taken from the Linux
# program under Xvfb with the IceWM window manager (so that title bars, the close box
# and the taskbar show as a user sees them).
#
#   scripts/screenshots.sh [path to the orvane executable]
#   (default: the program ./run.sh or ./test.sh built)
#
# Writes docs/screenshots/frmOrvane.png, frmOrvane-144dpi.png (the settings window at
# 144 dpi), frmAbout.png, desktop.png and progress.png.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-folders.sh"
program=${1:-$(built_linux_program)}
out=$root/docs/screenshots
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

if [ -z "${ORVANE_SCREENSHOTS_IN_XVFB:-}" ]; then
  export ORVANE_SCREENSHOTS_IN_XVFB=1
  ORVANE_SCREEN=1024x768 exec "$root/scripts/with-display.sh" "$0" "$program"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"

# IceWM draws titles in its own font: give it a Japanese one.
export ICEWM_PRIVCFG=$work/icewm
mkdir -p "$ICEWM_PRIVCFG"
cat > "$ICEWM_PRIVCFG/preferences" <<'PREFS'
TitleFontNameXft="IPAPGothic:size=10:bold"
NormalTaskBarFontNameXft="IPAPGothic:size=10"
ActiveTaskBarFontNameXft="IPAPGothic:size=10:bold"
ShowTaskBar=1
TaskBarShowClock=0
PREFS
icewm >/dev/null 2>&1 &
pids+=($!)
sleep 1

# A program folder of its own, with settings that show the fixed-folder mode.
mkdir -p "$work/orvane"
cp "$program" "$work/orvane/orvane"
# The GUI toolkit module the program loads from its own folder.
cp "$(dirname "$program")"/*.so "$work/orvane/" 2>/dev/null || true
printf '[PDFOUT]\nPath=/home/user/PDF\n[Command]\nCopy=No\nOpen=Yes\nPDFOpen=Yes\nPSKill=No\n' > "$work/orvane/Setting.ini"
(cd "$work" && exec "$work/orvane/orvane") &
pids+=($!)

settings=$(xdotool search --sync --onlyvisible --name '^PDF作成Orvane$' | head -1)
sleep 0.5
mkdir -p "$out"
import -window "$settings" -frame "$out/frmOrvane.png"

# "バージョン" (Command3): 240, 4395 twips, 1095 × 315, that is 16, 293 px, 73 × 21.
xdotool mousemove --window "$settings" 52 303 click 1
about=$(xdotool search --sync --onlyvisible --name 'のﾊﾞｰｼﾞｮﾝ情報$' | head -1)
# Pointer over the web link (810, 810 twips: 54, 54 px), which underlines it.
xdotool mousemove --window "$about" 90 60
sleep 0.5
import -window "$about" -frame "$out/frmAbout.png"
import -window root -crop 1024x768+0+0 "$out/desktop.png"
kill "${pids[-1]}"
sleep 0.5

# The settings window once more at 144 dpi (150 %): Qt takes the logical dpi the
# program sizes its windows by from QT_FONT_DPI.
(cd "$work" && QT_FONT_DPI=144 exec "$work/orvane/orvane") &
pids+=($!)
settings=$(xdotool search --sync --onlyvisible --name '^PDF作成Orvane$' | head -1)
sleep 0.5
import -window "$settings" -frame "$out/frmOrvane-144dpi.png"
kill "${pids[-1]}"
sleep 0.5

# The progress window: three files dropped together and converted two at a time, the
# first one quick, the other two taking their time in a Ghostscript double that talks
# as Ghostscript does.
printf '[PDFOUT]\nPath=Default\n[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n' > "$work/orvane/Setting.ini"
mkdir -p "$work/tools" "$work/docs"
cat > "$work/tools/gs" <<'DOUBLE'
#!/bin/sh
for a in "$@"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done
printf '%%PDF-1.7\n%%%%EOF\n' > "$out"
case $out in *はじめに*) exit 0;; esac
echo 'GPL Ghostscript 10.0.0 (2022-09-21)'
echo 'Processing pages 1 through 12.'
for page in 1 2 3 4; do sleep 0.3; echo "Page $page"; done
exec sleep 30
DOUBLE
chmod +x "$work/tools/gs"
for name in 'はじめに.ps' '報告書 2026年12月.ps' '付録.ps'; do printf '%%!PS\nshowpage\n' > "$work/docs/$name"; done
# Two processors for the program, whatever this machine has.
(cd "$work" && PATH="$work/tools:$PATH" exec taskset -c 0,1 "$work/orvane/orvane" "$work/docs/はじめに.ps" \
  "$work/docs/報告書 2026年12月.ps" "$work/docs/付録.ps" >/dev/null) &
pids+=($!)
progress=$(xdotool search --sync --onlyvisible --name '^PDF作成Orvane$' | head -1)
sleep 2
import -window "$progress" -frame "$out/progress.png"
# "中止" (cmdCancel: 5220, 2850 twips, 1200 × 390; its centre at 388, 203 px) stops the
# doubles; the message that follows is answered.
xdotool mousemove --window "$progress" 388 203 click 1
sleep 1
for box in $(xdotool search --onlyvisible --name '^PDF作成Orvane$'); do xdotool key --window "$box" Return || true; done
wait "${pids[-1]}" || true
echo "screenshots in $out"

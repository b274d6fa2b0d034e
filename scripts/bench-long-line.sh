#!/usr/bin/env bash
# What a run with a display costs when Ghostscript writes one long line without a
# line break (the progress window keeps only a bounded tail of it): seconds and peak
# memory of the program for 64 and 192 MB, against the same run without a display.
# Run under xvfb-run (scripts/benchmark.sh does, when Xvfb is there).
#
# Usage: scripts/bench-long-line.sh <path to the orvane executable>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program" "$work/tools" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$(dirname "$program")/liborvane_qt.so" "$work/program/"
printf '%%!PS\n' >"$work/page.ps"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime

echo "Ghostscript writing one line without a line break (a double that writes and ends):"
for megabytes in 64 192; do
  # It also writes a whole PDF: a run that made none would end with a message box.
  cat >"$work/tools/gs" <<GS
#!/bin/sh
for a in "\$@"; do case \$a in -sOutputFile=*) out=\${a#-sOutputFile=};; esac; done
printf '%%PDF-1.7\\n%%%%EOF\\n' >"\$out"
head -c $((megabytes * 1000000)) /dev/zero | tr '\\0' x
GS
  chmod +x "$work/tools/gs"
  for display in with without; do
    if [ "$display" = with ]; then unset_display=(); else unset_display=(-u DISPLAY -u WAYLAND_DISPLAY); fi
    env "${unset_display[@]}" PATH="$work/tools:$PATH" /usr/bin/time -f '%e %M' -o "$work/time" \
      "$work/program/orvane" "$work/page.ps" >/dev/null 2>&1 || true
    read -r seconds kilobytes <"$work/time"
    printf '  %3d MB, %-7s a display: %6.2f s, peak memory %4d MB\n' "$megabytes" "$display" "$seconds" \
      "$((kilobytes / 1024))"
  done
done

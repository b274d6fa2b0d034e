#!/usr/bin/env bash
# Runs a command in an X server of its own (Xvfb, through xvfb-run), on the screen
# every test, benchmark and screenshot of this project uses: 1280x1024 pixels, 24-bit
# colour, 96 dpi, so that 15 twips are one pixel. ORVANE_SCREEN picks another size
# (the screenshots are taken on 1024x768).
#
#   scripts/with-display.sh <command> [arguments...]
set -euo pipefail
exec xvfb-run -a -s "-screen 0 ${ORVANE_SCREEN:-1280x1024}x24 -dpi 96" "$@"

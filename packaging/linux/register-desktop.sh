#!/bin/sh
# Makes the installed Orvane known to the desktop: its launcher appears in the
# application menu, accepts a PostScript file dropped on it, and is offered under
# "Open with" for PostScript files.
#
#   ./register-desktop.sh            for the current user
#   ./register-desktop.sh --system   for every user (as root)
#
# Run it from the program folder that `cmake --install` laid out.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--system" ]; then
  applications=/usr/share/applications
else
  applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
fi
mkdir -p "$applications"
cp "$here/orvane.desktop" "$applications/orvane.desktop"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$applications" || true
fi
echo "launcher installed in $applications"

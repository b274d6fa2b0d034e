#!/bin/bash
# Program folders that the user running the tests cannot write, as Program Files is
# for a standard user on Windows, each with a copy of orvane.exe:
#   empty/     no Setting.ini beside the program
#   portable/  a Setting.ini beside the program (Copy=Yes), as a portable copy has
# Usage: readonly_program.sh setup <folder> <orvane.exe> | cleanup <folder>
# The administrator writes anywhere regardless of permissions, so for root the folders
# are made immutable instead (chattr +i), which holds for root as well.
set -eu
action=$1
root=$2

unlock() {
  [ -e "$root" ] || return 0
  chattr -R -i "$root" 2>/dev/null || true
  chmod -R u+w "$root" 2>/dev/null || true
}

case $action in
  setup)
    unlock
    rm -rf "$root"
    mkdir -p "$root/empty" "$root/portable"
    cp "$3" "$root/empty/orvane.exe"
    cp "$3" "$root/portable/orvane.exe"
    printf '[PDFOUT]\r\nPath=Default\r\n[Command]\r\nCopy=Yes\r\nOpen=No\r\nPDFOpen=No\r\nPSKill=No\r\n' \
      > "$root/portable/Setting.ini"
    for folder in "$root/empty" "$root/portable"; do
      if [ "$(id -u)" = 0 ]; then chattr +i "$folder"; else chmod a-w "$folder"; fi
      if touch "$folder/.probe" 2>/dev/null; then
        rm -f "$folder/.probe"
        echo "readonly_program.sh: cannot make $folder read-only here (chattr needs CAP_LINUX_IMMUTABLE)" >&2
        exit 1
      fi
    done
    ;;
  cleanup)
    unlock
    rm -rf "$root"
    ;;
  *)
    echo "usage: $0 setup <folder> <orvane.exe> | cleanup <folder>" >&2
    exit 2
    ;;
esac

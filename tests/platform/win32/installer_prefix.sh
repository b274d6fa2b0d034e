#!/bin/bash
# Runs a Windows test program in a Wine prefix made for it alone and removed after it,
# with a home folder of its own (Wine links the user's Desktop and Documents to the
# home folder, and an installer's shortcuts must not land in the real one) and without
# Wine's menu builder (which would copy shortcuts into the Linux menus).
# The prefix has a folder the user cannot write, C:\Program Files\Orvane, as a standard
# user meets it on Windows (under Wine every user may write Program Files): made so
# from the Linux side, immutable for root, who writes anywhere regardless of
# permissions (as in readonly_program.sh); its Windows path in ORVANE_READONLY_INSTALL.
#
#   installer_prefix.sh <scratch folder> <test.exe> [arguments...]
set -eu
scratch=$1
shift
readonly_install="$scratch/prefix/drive_c/Program Files/Orvane"
unlock() {
  [ -e "$readonly_install" ] || return 0
  chattr -i "$readonly_install" 2>/dev/null || true
  chmod u+w "$readonly_install" 2>/dev/null || true
}
unlock
rm -rf "$scratch/prefix" "$scratch/home"
mkdir -p "$scratch/home"
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  unlock
  rm -rf "$scratch/prefix"
}
trap cleanup EXIT
# Wine's own services start with the prefix, on /dev/null: started by the test
# program instead, they would keep its output pipe, and CTest, waiting.
wineboot -i </dev/null >/dev/null 2>&1
mkdir -p "$readonly_install"
if [ "$(id -u)" = 0 ]; then chattr +i "$readonly_install"; else chmod a-w "$readonly_install"; fi
if touch "$readonly_install/.probe" 2>/dev/null; then
  echo "installer_prefix.sh: cannot make $readonly_install read-only here (chattr needs CAP_LINUX_IMMUTABLE)" >&2
  exit 1
fi
export ORVANE_READONLY_INSTALL='C:\Program Files\Orvane'
wine "$@"

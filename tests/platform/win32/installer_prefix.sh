#!/bin/bash
# Runs a Windows test program in a Wine prefix made for it alone and removed after it,
# with a home folder of its own (Wine links the user's Desktop and Documents to the
# home folder, and an installer's shortcuts must not land in the real one) and without
# Wine's menu builder (which would copy shortcuts into the Linux menus).
#
#   installer_prefix.sh <scratch folder> <test.exe> [arguments...]
set -eu
scratch=$1
shift
rm -rf "$scratch/prefix" "$scratch/home"
mkdir -p "$scratch/home"
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch/prefix"
}
trap cleanup EXIT
# Wine's own services start with the prefix, on /dev/null: started by the test
# program instead, they would keep its output pipe, and CTest, waiting.
wineboot -i </dev/null >/dev/null 2>&1
wine "$@"

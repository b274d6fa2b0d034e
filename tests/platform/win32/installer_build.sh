#!/bin/bash
# Builds the installers the installer tests run: the one of this version, from the
# orvane.exe under test, and one of an older version carrying another program and a
# file of its own, so that an upgrade can be seen to replace the one and remove the
# other. Each from a folder laid out as the packaging script lays it out.
#
# With an eighth argument, one more of the older program under that version (one with
# a two-digit part, to see versions compared as numbers).
#
#   installer_build.sh <source root> <orvane.exe> <version> <older program> <older version>
#                      <file only the older carries> <out folder> [<version>]
set -eu
root=$1 exe=$2 version=$3 older=$4 older_version=$5 older_only=$6 out=$7 two_digit_version=${8:-}
rm -rf "$out"
"$root/scripts/stage-windows.sh" "$exe" "$out/stage"
"$root/scripts/make-installer.sh" "$out/stage" "$version" "$out/orvane-$version-setup.exe"
"$root/scripts/stage-windows.sh" "$older" "$out/stage-older"
printf 'Notes of the older version.\r\n' > "$out/stage-older/$older_only"
"$root/scripts/make-installer.sh" "$out/stage-older" "$older_version" "$out/orvane-$older_version-setup.exe"
if [ -n "$two_digit_version" ]; then
  "$root/scripts/make-installer.sh" "$out/stage-older" "$two_digit_version" "$out/orvane-$two_digit_version-setup.exe"
fi

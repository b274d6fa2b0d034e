#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Skips apt entirely when everything is already there, so repeated runs are quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev libxcb1-dev
  ghostscript poppler-utils
  xvfb xauth xdotool imagemagick xclip wl-clipboard weston qt6-wayland x11-utils icewm desktop-file-utils lintian qt6-translations-l10n strace
  fonts-ipafont-gothic
  g++-mingw-w64-x86-64 wine wine64 fonts-wine
  locales zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine picks the ANSI code page from the locale; both locales must exist in glibc
# so that non-ASCII file names cross between Windows and Unix programs intact.
need_locale_gen=0
for loc in ja_JP.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc/UTF-8/utf8}$"; then
    sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
    need_locale_gen=1
  fi
done
[ "$need_locale_gen" = 0 ] || locale-gen >/dev/null

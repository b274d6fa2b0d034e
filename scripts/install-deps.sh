#!/usr/bin/env bash
# Installs the Debian packages this project needs.
#
#   scripts/install-deps.sh                 everything: the program's, and what the tests,
#                                           the Windows cross build and the tools need
#   scripts/install-deps.sh --program-only  only what building and running the Linux
#                                           program needs (what ./run.sh uses)
#
# Skips apt entirely when everything is already there, so repeated runs are quick.
set -euo pipefail

# Building the Linux program and running it on a desktop: compiler and build tools,
# Qt 6 Widgets with its X11 and Wayland platform plugins and its translations,
# Ghostscript, the clipboard keepers (xclip on X11, wl-copy on Wayland) and the
# Japanese fonts: Gothic for the windows' text, and Gothic and Mincho for Ghostscript,
# which maps Japanese printers' resident fonts to them (Ryumin-Light and HeiseiMin-W3
# to Mincho, GothicBBB-Medium and HeiseiKakuGo-W5 to Gothic; without them, Courier).
program_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev libxcb1-dev qt6-wayland qt6-translations-l10n
  ghostscript
  xclip wl-clipboard
  fonts-ipafont-gothic fonts-ipafont-mincho
)
# The tests (GoogleTest, Xvfb and the tools that drive and read windows, a Wayland
# compositor, PDF text, a PDF's structure read by Debian's Python (pikepdf: a PDF/A's
# metadata and output intent), the package checks and the manual pages as man shows
# them), the fuzz build (clang), the Windows program (MinGW-w64, Wine, zip, NSIS for
# its installer, and the freely licensed sRGB profile it ships for PDF/A:
# icc-profiles-free's sRGB.icc, zlib licence) and the benchmark's peak memory (time).
test_packages=(
  googletest libgtest-dev
  clang libclang-rt-14-dev
  poppler-utils python3-pikepdf
  xvfb xauth xdotool imagemagick weston x11-utils icewm desktop-file-utils lintian strace man-db
  g++-mingw-w64-x86-64 wine wine64 fonts-wine icc-profiles-free
  locales zip unzip nsis time
)

packages=("${program_packages[@]}")
with_tests=1
case "${1:-}" in
  --program-only) with_tests=0 ;;
  "") packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--program-only]" >&2; exit 2 ;;
esac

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

[ "$with_tests" = 1 ] || exit 0

# Wine picks the ANSI code page from the locale; both locales must exist in glibc
# so that non-ASCII file names cross between Windows and Unix programs intact.
# The tests of Qt's Japanese texts start the program in the Japanese locale too.
need_locale_gen=0
for loc in ja_JP.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc/UTF-8/utf8}$"; then
    sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
    need_locale_gen=1
  fi
done
[ "$need_locale_gen" = 0 ] || locale-gen >/dev/null

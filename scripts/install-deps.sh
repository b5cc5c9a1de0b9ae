#!/usr/bin/env bash
# Installs the Debian packages the program needs to run, to be built and to
# be tested (all three unless groups are named). Safe to run again: when
# everything is present it touches nothing.
set -euo pipefail

# What the program needs to run: the libraries of the package's
# dependencies, and the fonts it draws with (DejaVu; Noto for the other
# scripts, Chinese, Japanese and Korean among them, and colour emoji).
runtime=(
  libgtk-3-0
  libwebkit2gtk-4.1-0
  libsqlite3-0
  libxml2
  libxslt1.1
  libcairo2
  libpango-1.0-0
  libgdk-pixbuf-2.0-0
  libwebp7
  libpng16-16
  liblitehtml0
  libboost-program-options1.74.0
  fontconfig
  fonts-dejavu-core
  fonts-noto-core
  fonts-noto-cjk
  fonts-noto-color-emoji
)

# What building it and its Debian package needs.
build=(
  build-essential
  cmake
  ninja-build
  clang
  lld
  pkg-config
  dpkg-dev
  libboost-dev
  libboost-program-options-dev
  libsqlite3-dev
  libxml2-dev
  libxslt1-dev
  libcairo2-dev
  libpango1.0-dev
  libgdk-pixbuf-2.0-dev
  libwebp-dev
  libpng-dev
  liblitehtml-dev
  libgtk-3-dev
  libwebkit2gtk-4.1-dev
  esbuild
  python3
)

# What the tests, benchmarks and the scripts that draw the shipped pictures
# need besides: the browsers and their drivers, a virtual display, the fonts
# the shipped snapshots were drawn with, the validators of the package and
# of what the desktop is told, and the parser and scope analyser that check
# every optimised copy of the runtime scripts.
test=(
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  fonts-liberation2
  fonts-urw-base35
  chromium
  firefox-esr
  webkit2gtk-driver
  nodejs
  npm
  node-acorn
  node-eslint-scope
  xvfb
  xclip
  xauth
  imagemagick
  python3-numpy
  python3-pil
  at-spi2-core
  python3-pyatspi
  dbus
  openbox
  x11-utils
  desktop-file-utils
  shared-mime-info
  libglib2.0-bin
  appstream
  man-db
  lintian
  locales
)

# install-deps.sh [runtime|build|test]...: the groups named, by default all.
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(runtime build test)
packages=()
for group in "${groups[@]}"; do
  case $group in
    runtime) packages+=("${runtime[@]}") ;;
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) echo "install-deps.sh: unknown group \"$group\" (runtime, build or test)" >&2; exit 2 ;;
  esac
done

# A package counts as present when its command is, whoever installed it: a
# Node.js from elsewhere brings npm along and refuses Debian's npm package.
declare -A commands=([nodejs]=node [npm]=npm)

missing=()
for p in "${packages[@]}"; do
  if [ -n "${commands[$p]:-}" ] && command -v "${commands[$p]}" >/dev/null 2>&1; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The sorting and search tests compare in these languages.
test_locales=(de_DE.UTF-8 sv_SE.UTF-8 ru_RU.UTF-8)
generate=0
for l in "${test_locales[@]}"; do
  short="$(echo "${l%%.*}.utf8")"
  if ! locale -a 2>/dev/null | grep -qx "$short"; then
    $sudo sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
if [ $generate -eq 1 ]; then $sudo locale-gen; fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Safe to run again: when everything is present it touches nothing.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  clang
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libboost-dev
  libboost-filesystem-dev
  libboost-program-options-dev
  libboost-regex-dev
  libboost-thread-dev
  libboost-iostreams-dev
  libsqlite3-dev
  libxml2-dev
  libxslt1-dev
  libcairo2-dev
  libpango1.0-dev
  libgdk-pixbuf-2.0-dev
  libpng-dev
  liblitehtml-dev
  fontconfig
  fonts-dejavu-core
  fonts-liberation2
  chromium
  firefox-esr
  webkit2gtk-driver
  esbuild
  nodejs
  npm
  libgtk-3-dev
  libwebkit2gtk-4.1-dev
  xvfb
  xclip
  xauth
  imagemagick
  python3
  python3-numpy
  python3-pil
  desktop-file-utils
)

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

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

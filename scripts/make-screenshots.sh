#!/usr/bin/env bash
# Writes pictures of the designer on a virtual display into one folder
# (default docs/screenshots): the main window's two tabs, every kind of
# editor of both property pages open, the skin browser, the menu in a skin
# chosen there and the skin update window; then the main window and the
# skin browser on a small screen (800 x 600, "-800x600"), on a dense one
# (GDK_SCALE=2, "-scale2"), in a dark theme ("-dark") and with the
# desktop's text half again as large (GDK_DPI_SCALE=1.5, "-text150"). The other pictures
# are made in the default theme, whatever the desktop's. Uses the display tests of the sanitizer build
# in build-ci, which it configures and builds when needed. The test program
# runs from a copy of the program folder, so that each run is a first start
# with the skins the program ships, as a new user has it.
#   scripts/make-screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-docs/screenshots}")

scripts/install-deps.sh

if [ ! -f build-ci/CMakeCache.txt ]; then
  cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLIARD_WERROR=ON -DVELLIARD_SANITIZE=ON
fi
cmake --build build-ci -j "$(nproc)" --target app_display_tests runtime

mkdir -p "$folder"
work=$(mktemp -d "$PWD/build-ci/screenshot-program.XXXXXX")
trap 'rm -rf "$work"' EXIT
suppressions="$PWD/testdata/designer/lsan-suppressions.txt"

# One run of the pictures into $1 on a screen of $2 pixels at scale $3 in
# the GTK theme $4 with the text size $5 (1: the default), from a fresh copy of the program folder. Linked, not copied: the program folder
# is found from the test program's own path, and links cost nothing.
pictures() {
  local program
  program=$(mktemp -d "$work/program.XXXXXX")
  cp -al build-ci/bin/. "$program/"
  ln build-ci/app/app_display_tests "$program/app_display_tests"
  mkdir -p "$1"
  (cd "$program" &&
    VELLIARD_SCREENSHOTS="$1" GDK_SCALE="$3" GTK_THEME="$4" GDK_DPI_SCALE="${5:-1}" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
      LSAN_OPTIONS="suppressions=$suppressions" \
      xvfb-run -a -s "-screen 0 $2x24" ./app_display_tests \
      --gtest_filter=DesignerOnScreen.EveryPageAndEveryKindOfEditorShows)
}

pictures "$folder" 1280x1024 1 Adwaita
pictures "$work/small" 800x600 1 Adwaita
pictures "$work/dense" 2048x1600 2 Adwaita
pictures "$work/dark" 1280x1024 1 Adwaita:dark
pictures "$work/text" 1920x1536 1 Adwaita 1.5
for name in main-window-structure main-window-appearance skin-browser; do
  cp "$work/small/$name.png" "$folder/$name-800x600.png"
  cp "$work/dense/$name.png" "$folder/$name-scale2.png"
  cp "$work/dark/$name.png" "$folder/$name-dark.png"
  cp "$work/text/$name.png" "$folder/$name-text150.png"
done
echo "Pictures of the designer: $folder"

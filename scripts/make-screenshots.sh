#!/usr/bin/env bash
# Writes pictures of the designer on a virtual display into one folder
# (default docs/screenshots): the main window's two tabs, every kind of
# editor of both property pages open, the skin browser, the menu in a skin
# chosen there and the skin update window. Uses the display tests of the
# sanitizer build in build-ci, which it configures and builds when needed.
# The test program runs from a copy of the program folder, so that the run
# is a first start with the skins the program ships, as a new user has it.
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
program=$(mktemp -d "$PWD/build-ci/screenshot-program.XXXXXX")
trap 'rm -rf "$program"' EXIT
# Linked, not copied: the program folder is found from the test program's own
# path, and links cost nothing.
cp -al build-ci/bin/. "$program/"
ln build-ci/app/app_display_tests "$program/app_display_tests"
cd "$program"
VELLIARD_SCREENSHOTS="$folder" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  LSAN_OPTIONS="suppressions=$OLDPWD/testdata/designer/lsan-suppressions.txt" \
  xvfb-run -a -s "-screen 0 1280x1024x24" ./app_display_tests \
  --gtest_filter=DesignerOnScreen.EveryPageAndEveryKindOfEditorShows
echo "Pictures of the designer: $folder"

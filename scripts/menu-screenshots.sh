#!/usr/bin/env bash
# Writes screenshots of every top-level form of the generated drop-down menu
# with its pop-ups open, in Chromium, Firefox and WebKit, for a person to look
# at.
#
#   scripts/menu-screenshots.sh [output folder] [build folder] [engine]...
#
# The output folder defaults to screenshots/ of the build folder, the build
# folder to build-ci, the engines to all three.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-}"
build="$(cd "${2:-$root/build-ci}" && pwd)"
shift 2 || shift $# || true
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkit)
out="$(mkdir -p "${out:-$build/screenshots}" && cd "${out:-$build/screenshots}" && pwd)"

cmake --build "$build" --target SampleMenuPage runtime >/dev/null
modules="$build/tests/browser-modules"
bash "$root/tests/browser/install-modules.sh" "$modules" >/dev/null
export BROWSER_MODULES="$modules/node_modules"
export SAMPLE_MENU_PAGE="$build/tests/SampleMenuPage"
export VELLIARD_BIN_DIR="$build/bin"
export BITMAP_SCHEMES="$root/testdata/browser/make-bitmap-schemes.py"
export NO_AT_BRIDGE=1

status=0
for engine in "${engines[@]}"; do
  export BROWSER_ENGINE="$engine" BROWSER_WORK="$build/screenshots-work/$engine"
  rm -rf "$BROWSER_WORK"
  if [ "$engine" = webkit ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" node "$root/tests/browser/screenshots.mjs" "$out" || status=1
  else
    node "$root/tests/browser/screenshots.mjs" "$out" || status=1
  fi
done
exit $status

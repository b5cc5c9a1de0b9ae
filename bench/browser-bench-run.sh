#!/usr/bin/env bash
# Runs one of the browser benchmarks' node scripts in each engine, with the
# large-menu page generator and the browser modules of a build; the scripts
# beside it call it.
#
#   browser-bench-run.sh <script.mjs> [build folder] [argument]...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$1"
shift
build="$(cd "${1:-$here/../build-ci}" && pwd)"
shift || true
cmake --build "$build" --target LargeMenuPage runtime >/dev/null
modules="$build/tests/browser-modules"
bash "$here/../tests/browser/install-modules.sh" "$modules" >/dev/null
export BROWSER_MODULES="$modules/node_modules"
export LARGE_MENU_PAGE="$build/bench/LargeMenuPage"
export NO_AT_BRIDGE=1
engines=(chromium firefox webkit)
[ -z "${BROWSER_ENGINE:-}" ] || engines=("$BROWSER_ENGINE")
for engine in "${engines[@]}"; do
  export BROWSER_ENGINE="$engine" BROWSER_WORK="$build/bench/${script%.mjs}-work/$engine"
  rm -rf "$BROWSER_WORK"
  if [ "$engine" = webkit ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" node "$here/$script" "$@"
  else
    node "$here/$script" "$@"
  fi
done

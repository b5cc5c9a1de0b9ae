#!/usr/bin/env bash
# Prints what a page with a large generated drop-down menu weighs and how soon
# it paints first, beside a pure-CSS menu of the same items, in Debian's
# Chromium, Firefox ESR and WebKit (BROWSER_ENGINE=chromium, firefox or
# webkit for one of them; WebKit runs on a virtual display).
#
#   bench/browser-paint-bench.sh [build folder] [item count]...
#
# The build folder defaults to build-ci; the counts to 2000. BENCH_RUNS sets
# the runs per page (7).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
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
  export BROWSER_ENGINE="$engine" BROWSER_WORK="$build/bench/paint-work/$engine"
  rm -rf "$BROWSER_WORK"
  if [ "$engine" = webkit ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" node "$here/browser-paint-bench.mjs" "$@"
  else
    node "$here/browser-paint-bench.mjs" "$@"
  fi
done

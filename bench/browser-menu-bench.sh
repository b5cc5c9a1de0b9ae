#!/usr/bin/env bash
# Prints how fast large generated drop-down menus get ready and open their
# first pop-up in Debian's Chromium (BROWSER_ENGINE=firefox or webkit for the
# others; webkit needs a display, so run it under xvfb-run -a).
#
#   bench/browser-menu-bench.sh [build folder] [item count]...
#
# The build folder defaults to build-ci; the counts to 1000 10000 100000.
# BENCH_RUNS sets the runs per size (5).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build-ci}" && pwd)"
shift || true
cmake --build "$build" --target LargeMenuPage runtime >/dev/null
modules="$build/tests/browser-modules"
bash "$here/../tests/browser/install-modules.sh" "$modules" >/dev/null
export BROWSER_MODULES="$modules/node_modules"
export LARGE_MENU_PAGE="$build/bench/LargeMenuPage"
export BROWSER_WORK="$build/bench/browser-work"
rm -rf "$BROWSER_WORK"
exec node "$here/browser-menu-bench.mjs" "$@"

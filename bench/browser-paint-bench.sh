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
exec bash "$(dirname "$0")/browser-bench-run.sh" browser-paint-bench.mjs "$@"

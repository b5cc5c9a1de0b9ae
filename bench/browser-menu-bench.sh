#!/usr/bin/env bash
# Prints how fast large generated drop-down menus get ready and open their
# first pop-up, and how fast one pop-up of 10,000 items shows and shows again,
# in Debian's Chromium, Firefox ESR and WebKit (BROWSER_ENGINE=chromium,
# firefox or webkit for one of them; WebKit runs on a virtual display).
#
#   bench/browser-menu-bench.sh [build folder] [item count]...
#
# The build folder defaults to build-ci; the counts to 1000 10000 100000.
# BENCH_RUNS sets the runs per size (5); BENCH_POPUP the items of the single
# pop-up (10000; 0 leaves it out).
set -euo pipefail
exec bash "$(dirname "$0")/browser-bench-run.sh" browser-menu-bench.mjs "$@"

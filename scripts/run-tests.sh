#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and the
# address and undefined-behaviour sanitizers, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build-ci -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVELLIARD_WERROR=ON \
  -DVELLIARD_SANITIZE=ON
cmake --build build-ci -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir build-ci --output-on-failure -j "$jobs"

# The readers of untrusted files, under the fuzzer for a short while.
scripts/run-fuzz.sh

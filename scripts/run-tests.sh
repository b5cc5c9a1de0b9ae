#!/usr/bin/env bash
# Installs what is needed, then builds and tests twice: with warnings as errors
# and the address and undefined-behaviour sanitizers (build-ci), and as users
# run it, optimised without sanitizers (build-rel), since some faults show only
# there (the sanitizer runtime keeps libraries loaded that the optimised
# program loads and unloads). The browser tests run each engine once: Chromium
# in the sanitizer build, where the generator that writes their pages is
# checked too, Firefox and WebKit in the optimised build. The pages are the
# same bytes in both builds, and the engines are most of the tests' time.
# All three builds are unity builds (VELLIARD_UNITY_BUILD): a whole build
# compiles in much less processor time than file by file. No test runs a
# benchmark, so the benchmarks are built once, optimised as they are meant to
# run, in build-rel. Its code keeps line tables only (-g1), as in the other
# builds: enough for a backtrace, and nothing reads more (the package is
# stripped); full debug information took a tenth of its processor time more.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
started=$SECONDS

cmake -S . -B build-ci -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVELLIARD_WERROR=ON \
  -DVELLIARD_SANITIZE=ON \
  -DVELLIARD_BROWSER_ENGINES=chromium \
  -DVELLIARD_UNITY_BUILD=ON \
  -DVELLIARD_BENCHMARKS=OFF \
  "-DCMAKE_C_FLAGS_DEBUG=-g1" "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
cmake --build build-ci -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir build-ci --output-on-failure -j "$jobs"
echo "sanitizer build and tests: $((SECONDS - started))s" >&2

cmake -S . -B build-rel -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLIARD_WERROR=ON \
  -DVELLIARD_SANITIZE=OFF \
  -DVELLIARD_UNITY_BUILD=ON \
  "-DVELLIARD_BROWSER_ENGINES=firefox;webkit" \
  -DVELLIARD_BENCHMARKS=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build build-rel -j "$jobs"
ctest --test-dir build-rel --output-on-failure -j "$jobs"
echo "optimised build and tests: $((SECONDS - started))s in all" >&2

# The readers of untrusted files, under the fuzzer for a short while.
scripts/run-fuzz.sh
echo "whole run: $((SECONDS - started))s" >&2

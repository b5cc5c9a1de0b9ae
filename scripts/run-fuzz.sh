#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz and runs each for a short while (FUZZ_SECONDS, 15 by default)
# from its seed corpus in fuzz/corpus. New inputs go to build-fuzz/corpus,
# crashes to build-fuzz/artifacts; any crash fails the run, and so does an
# input that makes a target allocate more than any file may make the program
# allocate (-malloc_limit_mb) or run longer than -timeout seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-15}
targets=(xcompfile settings_kv settings_tws schemefile handover picture plugin_picture sbs structure_xml skin kvs_page page_template)

cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLIARD_FUZZ=ON -DVELLIARD_SANITIZE=ON \
  -DVELLIARD_TESTS=OFF -DVELLIARD_BENCHMARKS=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_all

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The targets write their temporary files here, not into the system's folder.
export TMPDIR=$PWD/build-fuzz/tmp
mkdir -p "$TMPDIR" build-fuzz/artifacts

for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  log=build-fuzz/$t.log
  echo "fuzzing $t for ${seconds}s" >&2
  if ! "build-fuzz/fuzz/${t}_fuzz" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=30 \
    -artifact_prefix="build-fuzz/artifacts/$t-" >"$log" 2>&1; then
    cat "$log" >&2
    echo "fuzzing $t failed; the input is in build-fuzz/artifacts" >&2
    exit 1
  fi
  tail -n 2 "$log" >&2
done
echo "fuzzing: ${#targets[@]} targets ran without a crash"

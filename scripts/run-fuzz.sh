#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz and runs each for a short while (FUZZ_SECONDS, 15 by default;
# as many at once as there are processors)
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
  -DVELLIARD_FUZZ=ON -DVELLIARD_SANITIZE=ON -DVELLIARD_UNITY_BUILD=ON \
  -DVELLIARD_TESTS=OFF -DVELLIARD_BENCHMARKS=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_all

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The targets write their temporary files here, not into the system's folder.
export TMPDIR=$PWD/build-fuzz/tmp
mkdir -p "$TMPDIR" build-fuzz/artifacts

# One target per processor at a time: each fuzzer runs on one. The readers
# whose cost grows with the input's size (structure files, schemes, pages,
# hand-over files) get inputs of up to 64 KB, grown sooner than libFuzzer's
# default, so that a cost that grows faster than the input shows.
fuzz_one() {
  local t=$1 log=build-fuzz/$1.log size=()
  case $t in
    structure_xml | sbs | handover | kvs_page | page_template) size=(-max_len=65536 -len_control=20) ;;
  esac
  mkdir -p "build-fuzz/corpus/$t"
  if ! "build-fuzz/fuzz/${t}_fuzz" "build-fuzz/corpus/$t" "fuzz/corpus/$t" "${size[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=30 \
    -artifact_prefix="build-fuzz/artifacts/$t-" >"$log" 2>&1; then
    echo "fuzzing $t failed; the input is in build-fuzz/artifacts" >"$log.failed"
    return 1
  fi
}
export -f fuzz_one
export seconds
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $(nproc) at a time" >&2
rm -f build-fuzz/*.log build-fuzz/*.log.failed
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {} || true
failed=0
for t in "${targets[@]}"; do
  if [ -e "build-fuzz/$t.log.failed" ] || [ ! -e "build-fuzz/$t.log" ]; then
    cat "build-fuzz/$t.log" "build-fuzz/$t.log.failed" >&2 2>/dev/null || echo "fuzzing $t did not run" >&2
    failed=1
  else
    echo "$t:" >&2
    tail -n 2 "build-fuzz/$t.log" >&2
  fi
done
[ "$failed" = 0 ] || exit 1
echo "fuzzing: ${#targets[@]} targets ran without a crash"

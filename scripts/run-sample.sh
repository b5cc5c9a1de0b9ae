#!/usr/bin/env bash
# Installs what is needed, builds the program folder build/bin and runs the
# designer's sample job: the sample menu document is generated, in a batch
# run, into build/sample/site, and the path of the page is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLIARD_TESTS=OFF -DVELLIARD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"

sample="$PWD/build/sample"
mkdir -p "$sample"
# The hand-over file names the output folder, as a host program would.
printf '[Output]\r\nOutputDir=%s\r\nOutputName=index.htm\r\n[General]\r\nOptimizeJS=true\r\n' \
  "$sample/site" > "$sample/handover.ini"

build/bin/Velliard --generate --ini="$sample/handover.ini" samples/sample.tws
echo "The sample menu page: $sample/site/index.htm"

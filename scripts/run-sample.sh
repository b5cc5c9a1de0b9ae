#!/usr/bin/env bash
# Installs what is needed, builds the program folder build/bin and runs the
# designer's sample job there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLIARD_TESTS=OFF
cmake --build build -j "$(nproc)"

build/bin/Velliard

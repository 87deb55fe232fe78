#!/usr/bin/env bash
# Installs what is missing (as ./test.sh does), builds a Release build in
# build-release/ and starts Vozo Music. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/prepare-js.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOZO_BUILD_TESTS=OFF -DVOZO_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target vozo-music

exec ./build-release/vozo-music "$@"

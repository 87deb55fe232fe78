#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite
# headless. Options:
#   --sanitize     build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   --debug        keep full debug information (slower to build and link)
#   -L <label>     run only one area's tests (music, i18n, lyrics, local, plugin, player, speech, app)
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
cmake_args=(-DVOZO_DEBUG_INFO=OFF)
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) build_dir=build-asan; cmake_args+=(-DVOZO_SANITIZE=ON) ;;
    --debug) cmake_args+=(-DVOZO_DEBUG_INFO=ON) ;;
    -L) ctest_args+=(-L "$2"); shift ;;
    *) echo "test.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

./scripts/install-deps.sh
./scripts/prepare-js.sh

cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

# Audio output tests want a sound server; a null sink stands in for a device.
./scripts/start-audio.sh || echo "test.sh: no sound server; audio device tests will use the null output"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
cd "$build_dir"
# Xvfb would reset whenever its last client leaves, and a test connecting in
# that moment fails: -noreset keeps it up for the whole run.
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600 "${ctest_args[@]}"

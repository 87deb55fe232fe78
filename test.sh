#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite
# headless. Options:
#   --sanitize     build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   --debug        keep full debug information (slower to build and link)
#   -L <label>     run only one area's tests (music, ffmpeg, i18n, lyrics, local, plugin, player, speech, app)
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
cmake_args=(-DVOZO_DEBUG_INFO=OFF)
ctest_args=()
sanitize=0
while [ $# -gt 0 ]; do
  case "$1" in
    # The benchmarks are never run by the tests: not built with the sanitizers.
    --sanitize) build_dir=build-asan; cmake_args+=(-DVOZO_SANITIZE=ON -DVOZO_BUILD_BENCH=OFF); sanitize=1 ;;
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
run=()
if [ "$sanitize" = 1 ]; then
  # Leaks inside system libraries are let through (the file says which);
  # any other leak or error fails its test.
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  # A session bus of the run's own, so that nothing waits on or leaks from a
  # missing one, and the desktop's bus is never touched.
  run=(dbus-run-session --)
fi
cd "$build_dir"
# Xvfb would reset whenever its last client leaves, and a test connecting in
# that moment fails: -noreset keeps it up for the whole run.
# The window tests run many at once on a software renderer: one that loses an
# input event under that load gets a second run; a real fault fails both.
# Most window tests wait on timers and frames rather than the processor: a
# small machine runs at least four at once (on two cores: 13 minutes for the
# suite, against 16 two at a time).
jobs=$(nproc)
[ "$jobs" -lt 4 ] && jobs=4
"${run[@]}" xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
  ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2 "${ctest_args[@]}"

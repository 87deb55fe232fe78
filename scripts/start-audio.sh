#!/usr/bin/env bash
# Starts a PulseAudio daemon with a null sink, for tests that play through a
# real audio output on a machine without a sound card. Does nothing when a
# server already answers.
set -u
command -v pulseaudio >/dev/null 2>&1 || exit 1
if pactl info >/dev/null 2>&1; then exit 0; fi
pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false --disallow-exit \
  -n --load="module-null-sink sink_name=vozo_null" --load="module-native-protocol-unix" \
  >/dev/null 2>&1 || true
for _ in 1 2 3 4 5 6 7 8 9 10; do
  pactl info >/dev/null 2>&1 && exit 0
  sleep 0.3
done
exit 1

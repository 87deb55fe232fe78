// The audio output the player plays a decoded stream through, and the
// device side that makes outputs. One output per decoded stream.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "music/error.h"
#include "player/stream.h"

namespace vozo::player {

// A volume that moves along a raised cosine from `from` to `to` over `dur`,
// of which `elapsed` has already passed; values as for SetVolume.
struct volumeRamp {
  double from = 1;
  double to = 1;
  std::chrono::nanoseconds elapsed{0};
  std::chrono::nanoseconds dur{0};

  // The volume `ahead` after now.
  double at(std::chrono::nanoseconds ahead) const {
    if (dur.count() <= 0) return to;
    double x = std::chrono::duration<double>(elapsed + ahead).count() / std::chrono::duration<double>(dur).count();
    if (x >= 1) return to;
    if (x <= 0) return from;
    return from + (0.5 - 0.5 * std::cos(std::numbers::pi * x)) * (to - from);
  }
  bool operator==(const volumeRamp&) const = default;
};

// Plays one stream. Made paused at the stream's start. Operations other than
// SetVolume are called from one thread at a time (the player's UI thread, or
// the timer that closes a stopped output).
class output {
 public:
  virtual ~output() = default;

  // Starts or resumes playing.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // Whether the output is running (started and not paused).
  virtual bool IsPlaying() = 0;
  // Moves the playback position and returns at once: the stream is moved
  // on the output's own thread, which may wait there for a download's
  // bytes, and a running output goes on from the target once they are in.
  // Position reports the target meanwhile.
  virtual Error Seek(std::chrono::nanoseconds to) = 0;
  // The position that is audible now.
  virtual std::chrono::nanoseconds Position() = 0;
  // The stream's length in frames; 0 or less when unknown.
  virtual int64_t Len() = 0;
  virtual int SampleRate() = 0;
  // A linear amplitude factor; values above 1 amplify. Safe from any thread.
  virtual void SetVolume(double volume) = 0;
  // A volume ramp starting from now. An output that buffers ahead of what
  // is heard applies it to each sample at the time that sample is heard;
  // others take the ramp's present value. Safe from any thread.
  virtual void SetRamp(const volumeRamp& r) { SetVolume(r.at(std::chrono::nanoseconds(0))); }
  // Stops for good and closes the stream. Later calls do nothing.
  virtual Error Close() = 0;
};

// Called once, from the output's own thread, when the stream has been
// played out. It must not block and must not call back into the output.
using endHook = std::function<void()>;

// Where outputs come from: the sound device, or a clocked stand-in.
class audio {
 public:
  virtual ~audio() = default;
  // An output over `s` (at most two channels are played), paused at its
  // start. The output owns the stream from here on.
  virtual std::shared_ptr<output> Open(std::shared_ptr<stream> s, endHook ended) = 0;
  // Process-wide: the long mode keeps a 250 ms device buffer instead of 40 ms.
  virtual void SetLongLatency(bool on) = 0;
};

// Device buffer lengths of the two latency modes.
inline constexpr std::chrono::milliseconds kShortLatency{40};
inline constexpr std::chrono::milliseconds kLongLatency{250};

// The sound server's default output; the null output while no server answers.
std::shared_ptr<audio> DefaultAudio();
// The same on a named sink of the sound server.
std::shared_ptr<audio> DeviceAudio(std::string sink);

}  // namespace vozo::player

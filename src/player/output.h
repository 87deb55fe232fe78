// The audio output the player plays a decoded stream through, and the
// device side that makes outputs. One output per decoded stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "music/error.h"
#include "player/stream.h"

namespace vozo::player {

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
  // Moves the playback position; a running output goes on from there.
  virtual Error Seek(std::chrono::nanoseconds to) = 0;
  // The position that is audible now.
  virtual std::chrono::nanoseconds Position() = 0;
  // The stream's length in frames; 0 or less when unknown.
  virtual int64_t Len() = 0;
  virtual int SampleRate() = 0;
  // A linear amplitude factor; values above 1 amplify. Safe from any thread.
  virtual void SetVolume(double volume) = 0;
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

// The sound device through Qt Multimedia when a default output device exists
// and an application object is there to serve it; else the null output.
std::shared_ptr<audio> DefaultAudio();

}  // namespace vozo::player

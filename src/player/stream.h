// The decoder contract every song format offers: a song's bytes turned into
// interleaved stereo float samples, with a length and a frame position.
// The player hands a stream to an audio output, which reads and seeks it
// from its own thread.
//
// A stream has no lock: calls on one stream never overlap (the audio output
// serialises its reads and seeks). Reads and seeks may block until the
// download they read has delivered the bytes they need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "music/error.h"
#include "music/result.h"

namespace vozo::player {

class download;  // the byte store of one song that decoders read while it arrives
class spectrum;  // the per-stream level analyser

class stream {
 public:
  virtual ~stream() = default;

  // Always 2: every stream delivers stereo.
  virtual int Channels() = 0;
  // Ends the stream's use of its download, once; later calls do nothing.
  // Returns no error.
  virtual Error Close() = 0;
  // Length in frames (one frame = one sample per channel); 0 or less when
  // unknown.
  virtual int64_t Len() = 0;
  // Fills `samples` with interleaved left/right samples, nominally in
  // [-1, 1), and gives the number of floats written (always even). At the
  // end it fails with ErrEOF(). Callers always give room for at least one
  // stereo frame.
  virtual Result<size_t> Read(std::span<float> samples) = 0;
  // Frames per second.
  virtual int SampleRate() = 0;
  // The next Read starts at that frame.
  virtual Error SetPosition(int64_t frame) = 0;

  // The download a stream reads and its own analyser. The analyser lives as
  // long as the stream; the download as long as anyone holds it.
  struct origin {
    std::shared_ptr<download> dl;
    spectrum* analyser = nullptr;
  };
  virtual origin source() = 0;
};

}  // namespace vozo::player

// The per-stream level analyser: the stream hands it every block of samples
// it decodes; it mixes them to mono, cuts chunks of 1,024 frames aligned to
// the start of the song and keeps 24 band levels (0 to 1) per chunk in a
// ring of about ten seconds, so the player can ask for the levels of the
// frame that is audible now although decoding runs ahead.
//
// Threads: one writer (the stream's reading thread calls `feed`), any
// number of readers of `at`. Only the ring is shared; its lock is held for
// one slot store or one copy.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

namespace vozo::player {

inline constexpr int kBands = 24;
inline constexpr int kChunk = 1024;

using bandLevels = std::array<float, kBands>;

class spectrum {
 public:
  explicit spectrum(int rate);

  // Gives the analyser interleaved stereo samples starting at frame `pos`.
  // Not locked: only the stream's reading thread calls it.
  void feed(int64_t pos, std::span<const float> samples);
  // The levels of the chunk holding `frame`, and whether they are stored.
  std::pair<bandLevels, bool> at(int64_t frame) const;

  int rate() const { return rate_; }
  size_t slots() const { return ring_.size(); }
  const std::array<int, kBands + 1>& edges() const { return edges_; }

  // In-place forward transform of a power-of-two count of values.
  static void fft(std::span<std::complex<double>> x);

 private:
  struct measured {
    int64_t chunk = -1;
    bandLevels bands{};
  };
  void analyze(int64_t chunk);

  const int rate_;
  mutable std::shared_mutex mu_;  // guards ring_
  std::vector<measured> ring_;
  std::array<int, kBands + 1> edges_{};
  std::vector<float> acc_;
  int64_t accAt_ = -1;
  std::vector<std::complex<double>> work_;
};

}  // namespace vozo::player

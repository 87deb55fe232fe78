// Decoded samples waiting to be read: a decoder appends interleaved stereo
// floats at the back and the stream's reader takes whole frames from the
// front. The front is let go lazily, so a read does not shift what waits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "music/error.h"
#include "music/result.h"

namespace vozo::player {

class sampleQueue {
 public:
  // The storage a decoder appends to. Only what was appended since the last
  // read may be changed or erased.
  std::vector<float>& buffer() { return buf_; }
  // Floats waiting to be read.
  size_t size() const { return buf_.size() - head_; }
  void clear() {
    buf_.clear();
    head_ = 0;
  }
  // Lets go of the first `n` waiting floats (at most size()).
  void drop(size_t n) {
    head_ += n;
    if (head_ == buf_.size()) {
      clear();
    } else if (head_ > kCompactAfter) {
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  // Moves as many whole stereo frames as wait and fit into `dst`; returns
  // the floats moved.
  size_t take(std::span<float> dst) {
    const size_t n = std::min(dst.size() / 2 * 2, size());
    if (n == 0) return 0;
    std::memcpy(dst.data(), buf_.data() + head_, n * sizeof(float));
    drop(n);
    return n;
  }

  // Fills `dst` with whole stereo frames, calling `more` (which appends to
  // buffer() and says false once nothing more will come) while too few
  // wait. Returns the floats written; when none, `err` as `more` left it,
  // or ErrEOF().
  template <class More>
  Result<size_t> read(std::span<float> dst, More&& more, const Error& err) {
    const size_t want = dst.size() / 2 * 2;
    while (size() < want && more()) {
    }
    const size_t n = take(dst);
    if (n == 0) {
      if (err) return err;
      return ErrEOF();
    }
    return n;
  }

 private:
  static constexpr size_t kCompactAfter = 65536;

  std::vector<float> buf_;
  size_t head_ = 0;
};

}  // namespace vozo::player

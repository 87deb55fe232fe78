#include "player/flac_frames.h"

#include <algorithm>
#include <array>
#include <string>

#include "player/mpeg_audio.h"

namespace vozo::player {

namespace {

// A frame header is at most 16 bytes: sync and codes (4), the coded number
// (up to 7), a block size (up to 2), a sample rate (up to 2) and its CRC-8.
constexpr int64_t kMaxHeader = 16;
// Bisection stops once the span left is this small; a walk finishes it.
constexpr int64_t kWalk = 65536;

uint8_t crc8(std::string_view b) {
  uint8_t crc = 0;
  for (unsigned char c : b) {
    crc ^= c;
    for (int i = 0; i < 8; i++) crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

uint8_t at(std::string_view b, size_t i) { return static_cast<uint8_t>(b[i]); }

// The next valid frame header at or after `from`, wholly before `limit`.
std::optional<flacFrame> nextFrame(download& d, int64_t from, int64_t limit, const flacInfo& info) {
  constexpr int64_t kBlock = 65536;
  for (int64_t base = from; base < limit; base += kBlock - kMaxHeader) {
    std::string b = d.peek(base, std::min(kBlock, limit - base));
    for (size_t i = 0; i + 1 < b.size(); i++) {
      i = b.find('\xFF', i);
      if (i == std::string::npos || i + 1 >= b.size()) break;
      if ((at(b, i + 1) & 0xFE) != 0xF8) continue;
      if (auto s = flacFrameSample(std::string_view(b).substr(i), info))
        return flacFrame{base + static_cast<int64_t>(i), *s};
    }
    if (static_cast<int64_t>(b.size()) < std::min(kBlock, limit - base)) break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<flacInfo> parseFLACInfo(std::string_view b) {
  if (b.size() < 34) return std::nullopt;
  flacInfo f;
  f.minBlock = at(b, 0) << 8 | at(b, 1);
  f.maxBlock = at(b, 2) << 8 | at(b, 3);
  return f;
}

std::optional<int64_t> flacFrameSample(std::string_view b, const flacInfo& info) {
  if (b.size() < 6 || at(b, 0) != 0xFF || (at(b, 1) & 0xFE) != 0xF8) return std::nullopt;
  const bool variable = at(b, 1) & 1;
  const int blockCode = at(b, 2) >> 4, rateCode = at(b, 2) & 0x0F;
  const int channels = at(b, 3) >> 4, depth = (at(b, 3) >> 1) & 7;
  if (blockCode == 0 || rateCode == 15 || channels > 10 || depth == 3 || (at(b, 3) & 1)) return std::nullopt;
  // The frame or sample number, coded as in UTF-8 but up to 36 bits.
  size_t n = 4;
  const uint8_t first = at(b, n++);
  int more = 0;
  int64_t number = 0;
  if (first < 0x80) { number = first; }
  else if ((first & 0xE0) == 0xC0) { number = first & 0x1F; more = 1; }
  else if ((first & 0xF0) == 0xE0) { number = first & 0x0F; more = 2; }
  else if ((first & 0xF8) == 0xF0) { number = first & 0x07; more = 3; }
  else if ((first & 0xFC) == 0xF8) { number = first & 0x03; more = 4; }
  else if ((first & 0xFE) == 0xFC) { number = first & 0x01; more = 5; }
  else if (first == 0xFE && variable) { more = 6; }
  else return std::nullopt;
  for (int i = 0; i < more; i++) {
    if (n >= b.size() || (at(b, n) & 0xC0) != 0x80) return std::nullopt;
    number = number << 6 | (at(b, n++) & 0x3F);
  }
  int block = 0;
  if (blockCode == 1) block = 192;
  else if (blockCode <= 5) block = 576 << (blockCode - 2);
  else if (blockCode >= 8) block = 256 << (blockCode - 8);
  if (blockCode == 6 || blockCode == 7) {
    size_t len = blockCode == 6 ? 1 : 2;
    if (n + len > b.size()) return std::nullopt;
    block = 1 + (len == 1 ? at(b, n) : (at(b, n) << 8 | at(b, n + 1)));
    n += len;
  }
  if (rateCode >= 12) n += rateCode == 12 ? 1 : 2;
  if (n >= b.size() || crc8(b.substr(0, n)) != at(b, n)) return std::nullopt;
  if (variable) return number;
  // Fixed-size frames are numbered; all but the last have the stream's size.
  const int fixed = info.minBlock > 0 && info.minBlock == info.maxBlock ? info.maxBlock : block;
  return number * fixed;
}

Result<int64_t> flacAudioStart(download& d) {
  int64_t off = id3Size(d);
  d.waitFor(off + 4);
  if (d.peek(off, 4) != "fLaC") return Error::New("flac: no stream marker");
  off += 4;
  for (;;) {
    d.waitFor(off + 4);
    std::string h = d.peek(off, 4);
    if (h.size() < 4) return d.err() ? d.err() : ErrUnexpectedEOF();
    const bool last = at(h, 0) & 0x80;
    off += 4 + (int64_t{at(h, 1)} << 16 | int64_t{at(h, 2)} << 8 | at(h, 3));
    if (last) return off;
  }
}

Result<flacFrame> findFLACFrame(download& d, int64_t audioStart, const flacInfo& info, int64_t target) {
  flacFrame lo{audioStart, 0};
  for (;;) {
    const bool done = d.done();
    const int64_t have = d.available();
    if (done && d.err()) return d.err();
    int64_t hi = have;
    while (hi - lo.offset > kWalk) {
      const int64_t mid = lo.offset + (hi - lo.offset) / 2;
      auto f = nextFrame(d, mid, hi, info);
      if (!f || f->sample > target) {
        hi = mid;
      } else {
        lo = *f;
      }
    }
    flacFrame cur = lo;
    for (int64_t from = cur.offset + 1;;) {
      auto f = nextFrame(d, from, have, info);
      if (!f) break;
      from = f->offset + 1;
      if (f->sample <= cur.sample) continue;  // sync-like bytes inside a frame
      if (f->sample > target) return cur;
      cur = *f;
    }
    if (done) return cur;
    // The target lies beyond the bytes there: wait for about as many as the
    // rate so far says it needs.
    int64_t want = have + 16384;
    if (cur.sample > 0) {
      const long double perSample = static_cast<long double>(cur.offset - audioStart) / cur.sample;
      want = std::max(want, audioStart + static_cast<int64_t>(perSample * target) + 16384);
    }
    d.waitFor(want);
    lo = cur;
  }
}

}  // namespace vozo::player

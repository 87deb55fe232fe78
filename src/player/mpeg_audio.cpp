/*
 * Reads Layer III headers bit by bit and uses them to find frames in a download. parse() is the
 * one gate: the size and rate queries return 0 for whatever it rejects, so arbitrary bytes can be
 * probed. findFrame() relies on this to test one offset after another, and parseXing() uses the
 * parsed version to work out where the info tag lies. The functions that take a download wait for
 * bytes before they look at them.
 */
#include "player/mpeg_audio.h"

#include <cctype>

#include "player/download.h"

namespace vozo::player {

namespace {

constexpr int kBitRates1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitRates2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRates[3] = {44100, 48000, 32000};
constexpr int kTries = 65536;

struct header {
  bool mpeg1 = false;
  int rate = 0;
  int kbps = 0;
  int padding = 0;
};

bool parse(std::string_view h, header& out) {
  if (h.size() < 4) return false;
  const auto b1 = static_cast<uint8_t>(h[1]), b2 = static_cast<uint8_t>(h[2]);
  if (static_cast<uint8_t>(h[0]) != 0xFF || (b1 & 0xE0) != 0xE0) return false;
  const int version = (b1 >> 3) & 3;
  // Version 1 is reserved, and layer bits of 1 mean Layer III.
  if (version == 1 || ((b1 >> 1) & 3) != 1) return false;
  const int br = b2 >> 4, sr = (b2 >> 2) & 3;
  // Rejecting these codes keeps the sample rate and bit rate above 0, so frameSize() never divides
  // by zero.
  if (br == 0 || br == 15 || sr == 3) return false;
  out.mpeg1 = version == 3;
  out.rate = kRates[sr] / (version == 3 ? 1 : version == 2 ? 2 : 4);
  out.kbps = out.mpeg1 ? kBitRates1[br] : kBitRates2[br];
  out.padding = (b2 >> 1) & 1;
  return true;
}

}  // namespace

int64_t frameSize(std::string_view h) {
  header x;
  if (!parse(h, x)) return 0;
  // 128 kbit/s at 44100 Hz in MPEG-1 gives 417 bytes after truncation, 418 with the padding byte.
  return int64_t{x.mpeg1 ? 144000 : 72000} * x.kbps / x.rate + x.padding;
}

int64_t frameBitRate(std::string_view h) {
  header x;
  return parse(h, x) ? x.kbps : 0;
}

int frameRate(std::string_view h) {
  header x;
  return parse(h, x) ? x.rate : 0;
}

int64_t framePerFrame(std::string_view h) {
  header x;
  if (!parse(h, x)) return 0;
  return x.mpeg1 ? 1152 : 576;
}

xingInfo parseXing(std::string_view f) {
  xingInfo x;
  header h;
  if (!parse(f, h)) return x;
  const auto u = [&](size_t i) { return static_cast<uint8_t>(f[i]); };
  const bool mono = (u(3) >> 6) == 3;
  const size_t side = h.mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  // The tag follows the header and side information, plus a 2-byte CRC when the protection bit is
  // 0: offset 36 for MPEG-1 stereo without one.
  size_t at = 4 + side + ((u(1) & 1) == 0 ? 2 : 0);
  if (f.size() < at + 8) return x;
  const std::string_view tag = f.substr(at, 4);
  if (tag != "Xing" && tag != "Info") return x;
  x.found = true;
  const auto be32 = [&](size_t i) { return (uint32_t{u(i)} << 24) | (uint32_t{u(i + 1)} << 16) | (uint32_t{u(i + 2)} << 8) | u(i + 3); };
  const uint32_t flags = be32(at + 4);
  at += 8;
  if (flags & 1) {
    if (f.size() < at + 4) return x;
    x.frames = be32(at);
    at += 4;
  }
  if (flags & 2) at += 4;    // byte count
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;    // quality
  // The LAME extension: a 9-byte encoder name, then the delay and padding
  // as two 12-bit numbers 21 bytes in.
  if (f.size() < at + 24 || !std::isalpha(u(at))) return x;
  x.delay = (u(at + 21) << 4) | (u(at + 22) >> 4);
  x.padding = ((u(at + 22) & 0x0F) << 8) | u(at + 23);
  return x;
}

int64_t id3Size(download& d) {
  if (d.waitFor(10) < 10) return 0;
  const std::string h = d.peek(0, 10);
  if (h.size() < 10 || h.compare(0, 3, "ID3") != 0) return 0;
  int64_t size = 0;
  // Each size byte carries 7 bits, so 0, 0, 2, 1 gives 257.
  for (int i = 6; i < 10; i++) size = (size << 7) | (static_cast<uint8_t>(h[i]) & 0x7F);
  return 10 + size;
}

int64_t findFrame(download& d, int64_t at) {
  window w(&d);
  for (int i = 0; i < kTries; i++, at++) {
    // Near the end the offset comes back without a header check, so callers must test the bytes
    // there.
    if (d.waitFor(at + 4) < at + 4) return at;
    const int64_t s = frameSize(w.at(at, 4));
    if (s <= 0) continue;
    d.waitFor(at + s + 4);
    const std::string_view next = w.at(at + s, 4);
    if (next.size() < 4 || frameSize(next) > 0) return at;
  }
  return at;
}

}  // namespace vozo::player

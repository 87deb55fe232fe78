/*
 * Works out playing times from header fields, without decoding any audio. The probes share helpers
 * but no state: each reads through the given randomReader, finds a count of samples, bytes or
 * frames, and turns it into milliseconds with the matching rate. Where nothing could be measured
 * the result is 0.
 */
#include "local/duration.h"

#include <algorithm>
#include <array>
#include <vector>

#include "local/formats.h"

namespace vozo::local {
namespace {

bool readBytes(randomReader& r, std::span<uint8_t> buf, int64_t off) {
  return readFull(r, std::span<char>(reinterpret_cast<char*>(buf.data()), buf.size()), off);
}

// a * 1000 / b without overflow for any non-negative a and positive b.
int64_t millis(uint64_t a, uint64_t b) {
  return static_cast<int64_t>(a / b * 1000 + a % b * 1000 / b);
}

constexpr int64_t kFrameSearch = 128 * 1024;
constexpr int64_t kAdtsBuffer = 64 * 1024;

constexpr int kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};

}  // namespace

int64_t flacDuration(randomReader& r) {
  std::array<uint8_t, 26> b{};
  if (!readBytes(r, b, id3v2Size(r)) || b[0] != 'f' || b[1] != 'L' || b[2] != 'a' || b[3] != 'C' ||
      (b[4] & 0x7F) != 0) {
    return 0;
  }
  // The 20-bit rate ends halfway through b[20] and the 36-bit sample total starts halfway through
  // b[21]. 100000 samples at 44100 Hz give 2267 ms.
  uint64_t rate = uint64_t(b[18]) << 12 | uint64_t(b[19]) << 4 | uint64_t(b[20]) >> 4;
  uint64_t total = uint64_t(b[21] & 0x0F) << 32 | uint64_t(b[22]) << 24 | uint64_t(b[23]) << 16 |
                   uint64_t(b[24]) << 8 | uint64_t(b[25]);
  return rate == 0 ? 0 : millis(total, rate);
}

int64_t mp3Duration(randomReader& r, int64_t size) {
  int64_t t = id3v2Size(r);
  if (t >= size) {
    return 0;
  }
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(size - t, kFrameSearch)));
  auto n = r.ReadAt(std::span<char>(reinterpret_cast<char*>(buf.data()), buf.size()), t);
  if (!n.ok()) {
    return 0;
  }
  buf.resize(*n);
  std::span<const uint8_t> view(buf);
  for (size_t i = 0; i + 4 <= view.size(); ++i) {
    auto h = parseFrameHeader(view.subspan(i));
    if (!h || !followed(view, i, *h)) {
      continue;
    }
    if (uint32_t count = countedFrames(view.subspan(i), *h); count > 0) {
      return millis(uint64_t(count) * uint64_t(h->samples), uint64_t(h->sampleRate));
    }
    // Without a frame count the whole file is taken to run at this frame's bit rate, in kbit/s:
    // 4000000 bytes at 128 give 250000 ms. Bytes skipped before the frame and a trailing ID3v1 tag
    // are not audio.
    int64_t audio = size - t - static_cast<int64_t>(i);
    std::array<uint8_t, 3> tag{};
    if (size >= 128 && readBytes(r, tag, size - 128) && tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G') {
      audio -= 128;
    }
    // A tiny file whose ID3v1 tag overlaps the first frame has no audio left.
    return audio <= 0 ? 0 : audio * 8 / h->bitRate;
  }
  return 0;
}

int64_t wavDuration(randomReader& r, int64_t size) {
  uint64_t byteRate = 0;
  int64_t dataLength = -1;
  wavChunks(r, size, [&](std::string_view id, int64_t body, int64_t length) {
    if (id == "fmt ") {
      std::array<uint8_t, 12> fmt{};
      if (length >= 12 && readBytes(r, fmt, body)) {
        byteRate = uint64_t(fmt[8]) | uint64_t(fmt[9]) << 8 | uint64_t(fmt[10]) << 16 | uint64_t(fmt[11]) << 24;
      }
      return true;
    }
    // The byte rate has to be known by now: a file whose data chunk comes before its format chunk
    // gives 0.
    if (id == "data") {
      dataLength = length;
      return false;
    }
    return true;
  });
  if (dataLength < 0 || byteRate == 0) {
    return 0;
  }
  return millis(static_cast<uint64_t>(dataLength), byteRate);
}

int64_t adtsDuration(randomReader& r, int64_t size) {
  std::vector<uint8_t> buf(kAdtsBuffer);
  int64_t bufStart = 0;
  size_t bufLength = 0;
  int64_t pos = id3v2Size(r);
  uint64_t micros = 0;
  while (pos < size && size - pos >= 7) {
    // Only the 7 header bytes need to be in the buffer, so frame bodies are stepped over, and a
    // header cut off at the buffer's end is read again from pos.
    if (pos < bufStart || pos + 7 > bufStart + static_cast<int64_t>(bufLength)) {
      auto want = static_cast<size_t>(std::min<int64_t>(kAdtsBuffer, size - pos));
      auto n = r.ReadAt(std::span<char>(reinterpret_cast<char*>(buf.data()), want), pos);
      if (!n.ok() || *n < 7) {
        break;
      }
      bufStart = pos;
      bufLength = *n;
    }
    const uint8_t* b = &buf[static_cast<size_t>(pos - bufStart)];
    int rateIndex = (b[2] >> 2) & 0x0F;
    int64_t frameLength = int64_t(b[3] & 3) << 11 | int64_t(b[4]) << 3 | int64_t(b[5]) >> 5;
    // A frame length of 0 would keep pos in place forever, and a rate index above 12 has no table
    // entry. The time summed so far is still returned.
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0 || rateIndex > 12 || frameLength < 7) {
      break;
    }
    uint64_t blocks = (b[6] & 3) + 1;
    // Summed in microseconds, since a block at 44100 Hz lasts 23219 of them and whole milliseconds
    // would lose 0.2 ms each time.
    micros += blocks * 1024 * 1000000 / uint64_t(kAdtsRates[rateIndex]);
    pos += frameLength;
  }
  return static_cast<int64_t>(micros / 1000);
}

}  // namespace vozo::local

/*
 * Reads lengths, frame facts and tags straight from the leading bytes and chunk headers of MPEG,
 * WAVE and ADTS data. For MPEG audio, parseFrameHeader decodes four bytes, and its result tells
 * followed where the next frame should start and countedFrames where to look for a stored count.
 * For WAVE, wavChunks does the walking, while wavID3 and wavInfo are visitors that return false
 * once they have what they want. Offsets are checked against the buffer or file size before use.
 */
#include "local/formats.h"

#include "local/tag_text.h"
#include "music/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace vozo::local {
namespace {

// Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

bool readBytes(randomReader& r, std::span<uint8_t> buf, int64_t off) {
  return readFull(r, std::span<char>(reinterpret_cast<char*>(buf.data()), buf.size()), off);
}

std::string_view asText(std::span<const uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Bit rates in kbit/s by bit-rate index 0..14, one row per table of the MPEG
// audio standards.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2/2.5 Layers II, III
};

int sampleRateOf(int version, int index) {
  static constexpr int v1[3] = {44100, 48000, 32000};
  static constexpr int v2[3] = {22050, 24000, 16000};
  static constexpr int v25[3] = {11025, 12000, 8000};
  switch (version) {
    case 1: return v1[index];
    case 2: return v2[index];
    default: return v25[index];
  }
}

// A whole unsigned decimal number, 0 when the text is anything else.
int decimalOr0(std::string_view s) {
  // The digit test refuses signs and spaces, as from_chars alone would take "-5"; a number too
  // large for int fails below and also gives 0.
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && end == s.data() + s.size() ? n : 0;
}

constexpr int64_t kInfoListLimit = 1 << 20;

}  // namespace

int64_t id3v2Size(randomReader& r) {
  std::array<uint8_t, 10> b{};
  if (!readBytes(r, b, 0) || asText(std::span(b).first(3)) != "ID3") {
    return 0;
  }
  // Each size byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, and the header makes it
  // 267. Flag 0x10 announces a footer of ten more bytes, 277 in all.
  int64_t n = int64_t(b[6] & 0x7F) << 21 | int64_t(b[7] & 0x7F) << 14 | int64_t(b[8] & 0x7F) << 7 |
              int64_t(b[9] & 0x7F);
  n += 10;
  if (b[5] & 0x10) {
    n += 10;
  }
  return n;
}

std::optional<frameHeader> parseFrameHeader(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] < 0xE0) {
    return std::nullopt;
  }
  frameHeader h;
  switch ((b[1] >> 3) & 3) {
    case 0: h.version = 25; break;
    case 2: h.version = 2; break;
    case 3: h.version = 1; break;
    default: return std::nullopt;
  }
  switch ((b[1] >> 1) & 3) {
    case 1: h.layer = 3; break;
    case 2: h.layer = 2; break;
    case 3: h.layer = 1; break;
    default: return std::nullopt;
  }
  int rateIndex = b[2] >> 4;
  int srIndex = (b[2] >> 2) & 3;
  // Index 0 (free format) names no bit rate, so no frame size could be derived; 15 and sample rate
  // index 3 lie outside the tables.
  if (rateIndex < 1 || rateIndex > 14 || srIndex == 3) {
    return std::nullopt;
  }
  int row = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
  h.bitRate = kBitRates[row][rateIndex];
  h.sampleRate = sampleRateOf(h.version, srIndex);
  h.mono = (b[3] >> 6) == 3;
  int padding = (b[2] >> 1) & 1;
  if (h.layer == 1) {
    h.samples = 384;
    h.size = (12000 * h.bitRate / h.sampleRate + padding) * 4;
  } else if (h.layer == 2 || h.version == 1) {
    h.samples = 1152;
    h.size = 144000 * h.bitRate / h.sampleRate + padding;
  } else {
    h.samples = 576;
    h.size = 72000 * h.bitRate / h.sampleRate + padding;
  }
  return h;
}

bool followed(std::span<const uint8_t> buf, size_t i, const frameHeader& h) {
  size_t next = i + static_cast<size_t>(h.size);
  // The first test keeps the unsigned subtraction from wrapping. Bit rate is left out of the
  // comparison below because it may change from frame to frame.
  if (next > buf.size() || buf.size() - next < 4) {
    return true;
  }
  auto n = parseFrameHeader(buf.subspan(next));
  return n && n->version == h.version && n->layer == h.layer && n->sampleRate == h.sampleRate;
}

uint32_t countedFrames(std::span<const uint8_t> frame, const frameHeader& h) {
  // The tag follows the 4-byte header and the side information, whose length s depends on version
  // and channels: MPEG-1 stereo puts it at 36, its flags at 40 and the count at 44. Flag bit 0
  // says that the count is present.
  size_t s = h.version == 1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
  if (frame.size() >= s + 16) {
    auto tag = asText(frame.subspan(s + 4, 4));
    if ((tag == "Xing" || tag == "Info") && (be32(&frame[s + 8]) & 1)) {
      return be32(&frame[s + 12]);
    }
  }
  // VBRI sits at 36 whatever the channels; its count fills bytes 50 to 53, hence the size test.
  if (frame.size() > 53 && asText(frame.subspan(36, 4)) == "VBRI") {
    return be32(&frame[50]);
  }
  return 0;
}

void wavChunks(randomReader& r, int64_t size, const chunkVisitor& visit) {
  std::array<uint8_t, 12> head{};
  if (!readBytes(r, head, 0)) {
    return;
  }
  auto riff = asText(std::span(head).first(4));
  if ((riff != "RIFF" && riff != "RF64") || asText(std::span(head).subspan(8, 4)) != "WAVE") {
    return;
  }
  int64_t off = 12;
  std::array<uint8_t, 8> ch{};
  while (off <= size && size - off >= 8 && readBytes(r, ch, off)) {
    int64_t body = off + 8;
    int64_t remains = size - body;
    int64_t length = le32(&ch[4]);
    if (length == 0xFFFFFFFF || length > remains) {
      length = remains;
    }
    // The id is a view into ch, which the next turn overwrites, so a visitor that keeps it must
    // copy it.
    if (!visit(asText(std::span(ch).first(4)), body, length)) {
      return;
    }
    // Chunks are padded to even length: a body at 20 of 5 bytes puts the next header at 26. The
    // step may end one past size, which the loop test catches before subtracting.
    off = body + length + (length & 1);
  }
}

std::optional<sectionReader> wavID3(randomReader& r, int64_t size) {
  std::optional<sectionReader> found;
  wavChunks(r, size, [&](std::string_view id, int64_t body, int64_t length) {
    if (asciiLower(id) == "id3 ") {
      found.emplace(r, body, length);
      return false;
    }
    return true;
  });
  return found;
}

fileTags wavInfo(randomReader& r, int64_t size) {
  fileTags tags;
  wavChunks(r, size, [&](std::string_view id, int64_t body, int64_t length) {
    if (id != "LIST" || length < 4 || length > kInfoListLimit) {
      return true;
    }
    std::vector<uint8_t> list(static_cast<size_t>(length));
    if (!readBytes(r, list, body) || asText(std::span(list).first(4)) != "INFO") {
      return true;
    }
    size_t p = 4;
    while (list.size() - p >= 8) {
      auto sub = asText(std::span(list).subspan(p, 4));
      size_t n = le32(&list[p + 4]);
      // A text that claims more than the list holds ends the parse; fields read before it are
      // kept.
      if (n > list.size() - p - 8) {
        break;
      }
      // RIFF INFO texts are 8-bit, so legacy repair applies.
      std::string value = cleanTag(asText(std::span(list).subspan(p + 8, n)));
      if (sub == "INAM") {
        tags.title = value;
      } else if (sub == "IART") {
        tags.artist = value;
      } else if (sub == "IPRD") {
        tags.album = value;
      } else if (sub == "ICRD") {
        tags.year = value.size() >= 4 ? decimalOr0(std::string_view(value).substr(0, 4)) : 0;
      } else if (sub == "ITRK" || sub == "TRCK" || sub == "IPRT") {
        tags.track = decimalOr0(std::string_view(value).substr(0, value.find('/')));
      }
      p += 8 + n + (n & 1);
      // The pad byte after a last odd text may be absent, leaving p one past the end; without this
      // test the unsigned subtraction in the loop condition would wrap.
      if (p > list.size()) {
        break;
      }
    }
    return false;
  });
  return tags;
}

bool adtsPlayable(randomReader& r) {
  std::array<uint8_t, 7> b{};
  // Mask 0xF6 checks the sync and layer bits but ignores the MPEG version and checksum bits, so
  // 0xF1 and 0xF9 both pass. The top two bits of b[2] hold the profile, where 1 is Low Complexity.
  return readBytes(r, b, id3v2Size(r)) && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0 && (b[2] >> 6) == 1;
}

}  // namespace vozo::local

// Tagged audio files built byte by byte in the tests: ID3v2 and ID3v1 tags
// with chosen text encodings, FLAC metadata blocks and RIFF WAVE chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vozo::local::fixtures {

inline std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
inline std::string syncsafe(uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F), static_cast<char>((v >> 7) & 0x7F),
          static_cast<char>(v & 0x7F)};
}

// ID3v2 text encodings as the frames mark them.
enum class enc : char { latin1 = 0, utf16 = 1, utf8 = 3 };

// UTF-16 with a byte order mark, from ASCII or UTF-8 text in the BMP.
inline std::string utf16(std::string_view s) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    if (c < 0x80) { cp = c; i += 1; }
    else if (c < 0xE0) { cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F); i += 2; }
    else { cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); i += 3; }
    out.push_back(static_cast<char>(cp & 0xFF));
    out.push_back(static_cast<char>(cp >> 8));
  }
  return out;
}

// One frame of an ID3v2.3 (version 3) or 2.4 (version 4) tag.
inline std::string id3Frame(int version, std::string_view id, std::string_view body) {
  const auto size = static_cast<uint32_t>(body.size());
  return std::string(id) + (version == 4 ? syncsafe(size) : be32(size)) + std::string(2, '\0') + std::string(body);
}

// A text frame: the encoding byte, then the text as already encoded.
inline std::string textFrame(int version, std::string_view id, enc e, std::string_view encoded) {
  return id3Frame(version, id, std::string(1, static_cast<char>(e)) + std::string(encoded));
}

inline std::string id3v2(int version, const std::vector<std::string>& frames, size_t padding = 16) {
  std::string body;
  for (const auto& f : frames) body += f;
  body += std::string(padding, '\0');
  return std::string("ID3") + static_cast<char>(version) + '\0' + '\0' + syncsafe(static_cast<uint32_t>(body.size())) +
         body;
}

// An ID3v1 tag: 128 bytes at the end of a file.
inline std::string id3v1(std::string_view title, std::string_view artist, std::string_view album,
                         std::string_view year, int track) {
  const auto field = [](std::string_view s, size_t n) {
    std::string f(s.substr(0, n));
    f.resize(n, '\0');
    return f;
  };
  return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field("", 28) +
         std::string(1, '\0') + std::string(1, static_cast<char>(track)) + std::string(1, '\xFF');
}

// Four frames of MPEG-1 Layer III at 128 kbit/s, 44,100 Hz (417 bytes each).
inline std::string mp3Audio() {
  std::string frame = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
  return frame + frame + frame + frame;
}

// A FLAC metadata block; `last` marks the final block.
inline std::string flacBlock(int type, std::string_view body, bool last) {
  const auto n = static_cast<uint32_t>(body.size());
  return std::string(1, static_cast<char>(type | (last ? 0x80 : 0))) + be32(n).substr(1) + std::string(body);
}

inline std::string flacStreamInfo() {
  std::string si(34, '\0');
  si[0] = 0x10; si[1] = 0x00; si[2] = 0x10; si[3] = 0x00;  // block sizes 4096
  // 44,100 Hz, 2 channels, 16 bits, 441,000 samples.
  const uint64_t v = (uint64_t{44100} << 44) | (uint64_t{1} << 41) | (uint64_t{15} << 36) | 441000;
  for (int i = 0; i < 8; ++i) si[10 + i] = static_cast<char>(v >> (56 - 8 * i));
  return si;
}

// A Vorbis comment block body from name=value pairs.
inline std::string vorbisComment(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out = le32(6) + "vozo  " + le32(static_cast<uint32_t>(fields.size()));
  for (const auto& [k, v] : fields) {
    const std::string c = k + "=" + v;
    out += le32(static_cast<uint32_t>(c.size())) + c;
  }
  return out;
}

// A FLAC PICTURE block body (front cover).
inline std::string flacPicture(std::string_view mime, std::string_view data) {
  return be32(3) + be32(static_cast<uint32_t>(mime.size())) + std::string(mime) + be32(0) + be32(1) + be32(1) +
         be32(24) + be32(0) + be32(static_cast<uint32_t>(data.size())) + std::string(data);
}

// A FLAC file with its comments and optionally a picture; a few zero bytes
// stand in for the audio frames.
inline std::string flacFile(const std::vector<std::pair<std::string, std::string>>& fields,
                            std::string_view pictureMime = {}, std::string_view picture = {}) {
  std::string out = "fLaC" + flacBlock(0, flacStreamInfo(), false);
  if (picture.empty()) {
    out += flacBlock(4, vorbisComment(fields), true);
  } else {
    out += flacBlock(4, vorbisComment(fields), false) + flacBlock(6, flacPicture(pictureMime, picture), true);
  }
  return out + std::string(64, '\0');
}

inline std::string riffChunk(std::string_view id, std::string_view body) {
  std::string out = std::string(id) + le32(static_cast<uint32_t>(body.size())) + std::string(body);
  if (body.size() % 2 == 1) out.push_back('\0');
  return out;
}

// A WAVE file of 16-bit stereo silence with extra chunks after the data.
inline std::string wavFile(const std::vector<std::string>& extra) {
  std::string fmt = std::string("\x01\x00\x02\x00", 4) + le32(44100) + le32(176400) + std::string("\x04\x00\x10\x00", 4);
  std::string body = "WAVE" + riffChunk("fmt ", fmt) + riffChunk("data", std::string(400, '\0'));
  for (const auto& c : extra) body += c;
  return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

// A RIFF LIST chunk of type INFO with these sub-chunks.
inline std::string infoList(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string body = "INFO";
  for (const auto& [id, v] : items) body += riffChunk(id, v + std::string(1, '\0'));
  return riffChunk("LIST", body);
}

}  // namespace vozo::local::fixtures

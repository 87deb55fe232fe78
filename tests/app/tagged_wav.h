// A tagged sound file for the tests that scan a music folder.
#pragma once

#include <cstdint>
#include <string>

namespace vozo::app::testing {

// Seconds of silence (one unless told) as 16-bit mono PCM at 8 kHz, tagged
// with RIFF INFO.
inline std::string taggedWav(const std::string& title, const std::string& artist, const std::string& album,
                             const std::string& track, int seconds = 1) {
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  auto sub = [&](const char* id, std::string text) {
    text.push_back('\0');
    if (text.size() % 2) text.push_back('\0');
    return std::string(id) + le32(static_cast<uint32_t>(text.size())) + text;
  };
  const std::string info = "INFO" + sub("INAM", title) + sub("IART", artist) + sub("IPRD", album) + sub("ITRK", track);
  const std::string data(static_cast<size_t>(16000) * seconds, '\0');
  const std::string fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  const std::string body = "WAVE" + std::string("fmt ") + le32(static_cast<uint32_t>(fmt.size())) + fmt + "LIST" +
                           le32(static_cast<uint32_t>(info.size())) + info + "data" +
                           le32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace vozo::app::testing

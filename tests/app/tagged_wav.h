// Sound files for the tests: tagged ones for those that scan a music
// folder, a tone for those that play, and whether a sound server answers.
#pragma once

#include <QProcess>

#include <cmath>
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

// `seconds` of a quiet 440 Hz tone as 16-bit mono PCM at 8 kHz.
inline std::string toneWav(int seconds = 1) {
  const uint32_t rate = 8000, n = rate * static_cast<uint32_t>(seconds);
  std::string data;
  for (uint32_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(2000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    data.push_back(static_cast<char>(v & 0xff));
    data.push_back(static_cast<char>((v >> 8) & 0xff));
  }
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string fmt = le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
  return "RIFF" + le32(static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " +
         le32(static_cast<uint32_t>(fmt.size())) + fmt + "data" + le32(static_cast<uint32_t>(data.size())) + data;
}

// Whether a sound server answers: then the tests that play reach the
// server's null sink rather than the null output.
inline bool soundServer() {
  QProcess p;
  p.start("pactl", {"info"});
  return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace vozo::app::testing

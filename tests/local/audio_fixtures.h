// Small audio files made by the tests themselves: synthetic headers built
// byte by byte, and real files encoded by the ffmpeg command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vozo::local::fixtures {

// A folder under the system's temporary folder, removed when destroyed.
class tempDir {
 public:
  tempDir();
  ~tempDir();
  tempDir(const tempDir&) = delete;
  tempDir& operator=(const tempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void putBE32(std::string& s, size_t at, uint32_t v);
void appendLE32(std::string& s, uint32_t v);
void appendLE16(std::string& s, uint16_t v);

// An ID3v2.3 tag of exactly `total` bytes (at least 10), filled with padding.
std::string id3v2Tag(size_t total);
// A MPEG-1 Layer III frame header of 128 kbit/s at 44,100 Hz, stereo: its frames are 417 bytes.
std::string mp3Header();
// One such frame of 417 bytes, zero after the header.
std::string mp3Frame();
// A FLAC file's start: "fLaC" and a STREAMINFO block with this rate and sample count.
std::string flacHead(uint32_t rate, uint64_t samples, int firstBlockType = 0);
// A WAVE file: a "fmt " chunk with this byte rate, then any extra chunks,
// then a "data" chunk of `dataBytes` zero bytes declared as `declared`.
std::string wavFile(uint32_t byteRate, std::string_view extraChunks, size_t dataBytes,
                    uint32_t declared, std::string_view riff = "RIFF");
// One RIFF chunk with its pad byte.
std::string riffChunk(std::string_view id, std::string_view body);
// One ADTS frame header of `length` bytes with the given profile and rate index.
std::string adtsFrame(int profile, int rateIndex, int length, int blocks = 1);

// Writes bytes to a file.
void writeBytes(const std::filesystem::path& path, std::string_view data);
// Reads a whole file.
std::string readBytes(const std::filesystem::path& path);
// Runs the ffmpeg command with these arguments (quietly, overwriting);
// false when it is missing or fails.
bool ffmpeg(const std::string& args);

}  // namespace vozo::local::fixtures

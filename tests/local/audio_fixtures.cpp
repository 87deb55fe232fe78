/*
 * Assembles MP3, FLAC, WAVE and ADTS data in std::string, whose explicit length lets NUL bytes sit
 * anywhere in the result. Fields that do not fall on byte borders are packed with shifts and
 * masks, while RIFF parts go through the little-endian appenders: wavFile builds on riffChunk,
 * which builds on appendLE32. Callers use the bytes directly or put them on disk with writeBytes.
 */
#include "audio_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace vozo::local::fixtures {

tempDir::tempDir() {
  std::random_device rd;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("vozo-local-test-" + std::to_string(rd()));
    // False means the name is already taken, so the loop draws another number; each object thus
    // owns a folder it made itself.
    if (std::filesystem::create_directory(path_)) {
      break;
    }
  }
}

tempDir::~tempDir() {
  std::error_code ec;
  // Owner rights come back first, because a folder left read-only could not be emptied. The
  // error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void putBE32(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v >> 24);
  s[at + 1] = char(v >> 16);
  s[at + 2] = char(v >> 8);
  s[at + 3] = char(v);
}

void appendLE32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}

void appendLE16(std::string& s, uint16_t v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}

std::string id3v2Tag(size_t total) {
  std::string t = "ID3";
  t += '\x03';
  t += '\x00';
  t += '\x00';
  // The size field leaves out the 10-byte header and holds 7 bits per byte: a total of 300 gives a
  // body of 290, stored as 0, 0, 2, 34.
  size_t body = total - 10;
  t += char((body >> 21) & 0x7F);
  t += char((body >> 14) & 0x7F);
  t += char((body >> 7) & 0x7F);
  t += char(body & 0x7F);
  t.append(body, '\0');
  return t;
}

std::string mp3Header() { return std::string("\xFF\xFB\x90\x00", 4); }

std::string mp3Frame() {
  std::string f = mp3Header();
  f.append(417 - 4, '\0');
  return f;
}

std::string flacHead(uint32_t rate, uint64_t samples, int firstBlockType) {
  std::string f = "fLaC";
  f += char(0x80 | firstBlockType);  // last block, type
  f += '\0';
  f += '\0';
  f += char(34);
  f.append(10, '\0');  // block sizes and frame sizes
  // The 20-bit rate spans three bytes: 44,100 is 0xAC44 and gives 0x0A, 0xC4 and the high nibble
  // of 0x42.
  f += char(rate >> 12);
  f += char(rate >> 4);
  f += char(((rate & 0x0F) << 4) | (1 << 1));  // channels-1 = 1, bps high bit 0
  f += char(0xF0 | ((samples >> 32) & 0x0F));  // bps low bits 1111 (16 bits) and samples high
  f += char(samples >> 24);
  f += char(samples >> 16);
  f += char(samples >> 8);
  f += char(samples);
  f.append(16, '\0');  // MD5
  return f;
}

std::string riffChunk(std::string_view id, std::string_view body) {
  std::string c(id);
  appendLE32(c, static_cast<uint32_t>(body.size()));
  c += body;
  if (body.size() % 2 == 1) c += '\0';
  return c;
}

std::string wavFile(uint32_t byteRate, std::string_view extraChunks, size_t dataBytes, uint32_t declared,
                    std::string_view riff) {
  std::string fmt;
  appendLE16(fmt, 1);         // PCM
  appendLE16(fmt, 2);         // channels
  appendLE32(fmt, byteRate / 4);
  appendLE32(fmt, byteRate);
  appendLE16(fmt, 4);
  appendLE16(fmt, 16);
  std::string body = "WAVE";
  if (riff == "RF64") {
    body += riffChunk("ds64", std::string(28, '\0'));
  }
  body += riffChunk("fmt ", fmt);
  body += extraChunks;
  // Written without riffChunk because the declared size may differ from the bytes that follow.
  body += "data";
  appendLE32(body, declared);
  body.append(dataBytes, '\0');
  std::string file(riff);
  appendLE32(file, riff == "RF64" ? 0xFFFFFFFF : static_cast<uint32_t>(body.size()));
  return file + body;
}

std::string adtsFrame(int profile, int rateIndex, int length, int blocks) {
  std::string f(static_cast<size_t>(length), '\0');
  f[0] = char(0xFF);
  f[1] = char(0xF1);
  f[2] = char((profile << 6) | (rateIndex << 2));
  // The 13-bit length is split into 2, 8 and 3 bits: 417 gives 0, 0x34 and 1. It must be at least
  // 7, since f[6] is written.
  f[3] = char((2 << 6) | ((length >> 11) & 3));
  f[4] = char((length >> 3) & 0xFF);
  f[5] = char(((length & 7) << 5) | 0x1F);
  f[6] = char(0xFC | (blocks - 1));
  return f;
}

void writeBytes(const std::filesystem::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ffmpeg(const std::string& args) {
  // A shell reads this line, so args must quote paths with spaces.
  std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace vozo::local::fixtures

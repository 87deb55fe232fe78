/*
 * Builds a whole PNG in memory, then writes it to disk in one go. Pixels become filtered rows, the
 * rows are compressed, and chunk() frames header, data and end marker in the order the format
 * demands.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vozo::app::retro::testing {

namespace {

// Most significant byte first, as PNG requires: 1024 becomes 00 00 04 00.
void putBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts the data alone, while the checksum covers type and data together.
void chunk(std::string& out, const char* type, const std::string& data) {
  putBig32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  putBig32(out, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

bool writePng(const std::filesystem::path& path, const Image& image) {
  // Each row starts with filter byte 0; colours are un-premultiplied because
  // PNG stores straight alpha.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(image.height) * (image.width * 4 + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.at(x, y);
      for (int c = 0; c < 3; ++c) {
        // Adding half of alpha rounds to nearest: 64 under alpha 128 gives 128. Colour above its
        // alpha would exceed 255, so it is capped.
        int v = p[3] == 0 ? 0 : (p[c] * 255 + p[3] / 2) / p[3];
        raw.push_back(static_cast<std::uint8_t>(v > 255 ? 255 : v));
      }
      raw.push_back(p[3]);
    }
  }
  // Worst-case size going in; compress2 replaces it with the real one, to which packed is then
  // cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
      Z_OK) {
    return false;
  }
  packed.resize(size);

  std::string header;
  putBig32(header, static_cast<std::uint32_t>(image.width));
  putBig32(header, static_cast<std::uint32_t>(image.height));
  // The explicit length keeps the zero bytes, which would otherwise end the string.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace

  std::string file("\x89PNG\r\n\x1a\n", 8);
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", "");
  // Does not create missing directories; a failed open makes the result false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace vozo::app::retro::testing

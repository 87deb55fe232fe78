// Header-level reading of audio formats: the ID3v2 tag length, MPEG audio
// frame headers with their Xing/Info/VBRI frame counts, the chunks of RIFF
// and RF64 WAVE files with their ID3 chunk and INFO list, and the ADTS
// profile test. Nothing here decodes audio.
//
// Every function trusts no length field: reads are clipped to what the file
// holds and to fixed limits, and a malformed file gives 0, false or none,
// never an error. All are free of state and safe on several threads at once,
// each with its own reader.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "local/file_tags.h"
#include "local/random_access.h"

namespace vozo::local {

// Length of the ID3v2 tag at the start of the file, header and footer
// included; 0 when there is none.
int64_t id3v2Size(randomReader& r);

// One MPEG audio frame header.
struct frameHeader {
  int version = 0;     // 1, 2 or 25 (MPEG-2.5)
  int layer = 0;       // 1, 2 or 3
  int bitRate = 0;     // kilobits per second
  int sampleRate = 0;  // samples per second
  bool mono = false;
  int samples = 0;     // samples per frame
  int size = 0;        // bytes, header included

  friend bool operator==(const frameHeader&, const frameHeader&) = default;
};

// The frame header at the start of b, when b holds a valid one.
std::optional<frameHeader> parseFrameHeader(std::span<const uint8_t> b);

// Whether the frame at offset i of buf is followed by a frame of the same
// version, layer and sample rate, or buf ends too soon to tell.
bool followed(std::span<const uint8_t> buf, size_t i, const frameHeader& h);

// The frame count of a Xing, Info or VBRI header in the frame that starts
// at frame[0]; 0 when there is none.
uint32_t countedFrames(std::span<const uint8_t> frame, const frameHeader& h);

// Visits the chunks of a RIFF or RF64 WAVE file of `size` bytes: the chunk
// id, the offset of its body and the body's length (clipped to the file).
// The visitor answers whether to go on.
using chunkVisitor = std::function<bool(std::string_view id, int64_t body, int64_t length)>;
void wavChunks(randomReader& r, int64_t size, const chunkVisitor& visit);

// A reader over the body of the file's first "id3 " chunk (any letter case),
// or none. It reads through r, which must outlive it.
std::optional<sectionReader> wavID3(randomReader& r, int64_t size);

// Title, artist, album, year and track from the file's RIFF INFO list; the
// other fields stay empty.
fileTags wavInfo(randomReader& r, int64_t size);

// Whether the file's first ADTS frame (after any ID3v2 tag) is AAC Low
// Complexity, the only profile the player decodes.
bool adtsPlayable(randomReader& r);

}  // namespace vozo::local

// MPEG audio Layer III frame headers and the ID3v2 tag in front of them.
#pragma once

#include <cstdint>
#include <string_view>

namespace vozo::player {

class download;

// 10 plus the size of a leading ID3v2 tag (waiting for its header); else 0.
int64_t id3Size(download& d);
// Byte length of the Layer III frame the 4 header bytes start; 0 when they
// are no such header.
int64_t frameSize(std::string_view h);
// The header's bit rate in kbit/s; 0 when it is no header.
int64_t frameBitRate(std::string_view h);
// The header's sample rate; 0 when it is no header.
int frameRate(std::string_view h);
// Frames of audio per MP3 frame: 1152 for MPEG-1, 576 otherwise.
int64_t framePerFrame(std::string_view h);
// What an encoder's info frame ("Xing" or "Info", with the LAME extension)
// says: it carries no audio itself.
struct xingInfo {
  bool found = false;
  int64_t frames = 0;  // audio frames (MP3 frames) that follow; 0 when not given
  int delay = -1;      // encoder delay in samples; -1 when not given
  int padding = -1;    // samples of padding at the end; -1 when not given
};
// Reads the info frame from the bytes of a whole first frame.
xingInfo parseXing(std::string_view frame);

// The first offset at or after `at` whose frame is followed by another
// header (or by the end), waiting for the bytes; gives up after 65,536
// candidates.
int64_t findFrame(download& d, int64_t at);

}  // namespace vozo::player

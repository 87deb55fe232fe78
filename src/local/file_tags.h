// The tags read from one audio file, in the form the scan stores them in the
// index. Filled by tag reading, and from the RIFF INFO list of WAV files.
#pragma once

#include <optional>
#include <string>

namespace vozo::local {

// A picture embedded in a tag: the MIME type the tag declares (which may be
// wrong; the bytes decide where it matters) and the picture's bytes.
struct tagPicture {
  std::string mimeType;
  std::string data;

  friend bool operator==(const tagPicture&, const tagPicture&) = default;
};

// The tags of one file; every field is empty or 0 when the file lacks it.
// Texts are cleaned (legacy encodings repaired, white space and NULs trimmed)
// except lyrics, which keep their white space.
struct fileTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string albumArtist;
  int year = 0;
  int track = 0;  // the first number of "number/total"
  int disc = 0;   // the first number of "number/total"
  double gain = 0;  // ReplayGain track gain in dB
  double peak = 0;  // ReplayGain track peak, a linear sample ratio
  std::string lyrics;
  std::optional<tagPicture> picture;  // the tag's first picture

  friend bool operator==(const fileTags&, const fileTags&) = default;
};

}  // namespace vozo::local

// What the tag reader hands back before it is cleaned: texts that remember
// whether they came from a legacy 8-bit encoding, and the raw tags by name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "local/file_tags.h"

namespace vozo::local {

// A text as the tag stored it. `legacy` is set when the tag format stored
// it in an 8-bit encoding (ID3v1, ID3v2 frames marked ISO-8859-1, RIFF
// INFO): such a text may really be UTF-8 or GBK read as Latin-1 and is
// worth repairing. Text stored as UTF-8 or UTF-16 is kept as read.
struct tagText {
  std::string text;
  bool legacy = false;
};

// An ID3v2 comment or user-text frame.
struct tagComment {
  std::string language;
  std::string description;
  std::string text;
  bool legacy = false;
};

using rawValue = std::variant<tagText, tagComment>;
// The raw tags under the tag's own names (Vorbis names lower-cased, ID3v2
// frame ids); a name met again gets a suffix "_1", "_2", ...
using rawTags = std::map<std::string, rawValue>;

// Everything the tag reader found in one tag.
struct readerTags {
  tagText title;
  tagText artist;
  tagText album;
  tagText albumArtist;
  int track = 0;
  int trackTotal = 0;
  int disc = 0;
  int discTotal = 0;
  int year = 0;
  tagText lyrics;
  std::optional<tagPicture> picture;
  rawTags raw;
};

}  // namespace vozo::local

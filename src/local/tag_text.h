// Cleaning of tag texts and numbers: repair of texts that a legacy 8-bit
// encoding spoiled, the year, and the ReplayGain values.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "local/tag_values.h"

namespace vozo::local {

// Repairs a text read from a legacy 8-bit tag: UTF-8 or GBK bytes that were
// read as Latin-1 become the text they meant; anything else stays as read.
// Only for texts from legacy encodings: correct UTF-8 text with Latin-1
// letters can be mistaken for spoiled text.
std::string decodeLegacy(std::string_view text);

// decodeLegacy, then spaces, tabs, CR, LF and NULs trimmed from both ends.
std::string cleanTag(std::string_view text);
// A tag text trimmed as cleanTag does, repaired only when it is legacy.
std::string cleanTag(const tagText& text);

// The year: the reader's when above 999, else the first of the raw tags
// "date", "year", "TDRC", "TYER", "TYE" that begins with such a number.
int yearOf(int year, const rawTags& raw);

// The ReplayGain track gain (dB) and peak (linear) among the raw tags.
std::pair<double, double> replayGain(const rawTags& raw);

// A gain or peak text such as "-6.48 dB"; 0 for anything unreadable.
double parseGain(std::string_view text);

// Whether the bytes pair up as GBK's two-byte characters do.
bool gbkPairs(std::string_view bytes);

}  // namespace vozo::local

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

// Bytes of a legacy text that was cut to a fixed width: without a last
// byte that begins a GBK character whose second byte was cut off, when the
// rest reads as GBK; otherwise the bytes as they are.
std::string withoutCutGBKChar(std::string_view bytes);

// A text file of unknown encoding (a lyrics file) as UTF-8: by its byte
// order mark (UTF-8, UTF-16 LE or BE), else as it is when it is valid UTF-8,
// else by decodeLegacy (GBK, else Latin-1).
std::string decodeTextFile(std::string_view bytes);

}  // namespace vozo::local

// The tag reader: ID3v1 and ID3v2 (2.2 to 2.4), Vorbis comments of FLAC and
// Ogg streams, and MP4 metadata, read with TagLib from any byte source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "local/tag_values.h"
#include "music/result.h"

namespace vozo::local {

// Reads up to buf.size() bytes at `off` of a byte source; fewer only where
// the source ends.
using readAtFunc = std::function<Result<size_t>(std::span<char> buf, int64_t off)>;

// Reads the tags of a byte source of `length` bytes whose audio is of
// `kind` ("mp3", "aac", "flac", "ogg", "m4a"; "id3" for a bare ID3v2 tag).
// None when the source holds no tag the reader knows. May be called from
// several threads at once, each with its own source.
std::optional<readerTags> readTagStream(const readAtFunc& readAt, int64_t length, std::string_view kind);

}  // namespace vozo::local

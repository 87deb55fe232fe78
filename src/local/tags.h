// What kind of audio a file holds, and the tags it carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "local/file_tags.h"
#include "local/random_access.h"

namespace vozo::local {

// "m4a", "wav", "flac", "ogg", "aac" or "mp3", from the first bytes of the
// file (after any ID3v2 tag) and, where they say nothing, the extension of
// `path`. Never fails: unknown content is "mp3".
std::string fileType(randomReader& file, std::string_view path);

// The tags of a file of this kind and size in bytes, cleaned. A file without
// a readable tag gives empty tags. `name` names the file in log lines.
// Safe on several threads at once, each with its own reader.
fileTags readTags(randomReader& file, std::string_view kind, int64_t size, std::string_view name = {});

}  // namespace vozo::local

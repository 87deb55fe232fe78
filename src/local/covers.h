// Pictures taken out of the files' tags, kept once each in the library's
// folder "covers" under a name made from their bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "local/file_tags.h"

namespace vozo::local {

// The MIME type the bytes themselves show by the image signatures of the
// WHATWG MIME Sniffing standard ("image/png", ...); empty when none fits.
std::string sniffImageType(std::string_view bytes);

// The extension a picture is kept under: "jpg", "png" or "webp"; empty for
// any other picture (GIF, BMP, ...), which is not kept. The bytes decide
// over the declared type when they show an image type.
std::string coverExt(const tagPicture& picture);

// Stores the picture in `coverDir` as <16 hex digits of its SHA-256>.<ext>
// unless a file of that name is there already, and returns its path; empty
// when the picture is not kept or cannot be stored (logged). Safe to call
// from several threads: they write the same bytes under the same name.
std::string keepCover(const std::filesystem::path& coverDir, const tagPicture& picture);

}  // namespace vozo::local

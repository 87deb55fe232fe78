// A minimal PNG writer for looking at rendered artwork: 8-bit RGBA, one zlib
// stream, no filters.
#pragma once

#include <filesystem>

#include "app/retro/render.h"

namespace vozo::app::retro::testing {

// Writes the premultiplied image as a straight-alpha PNG file. Returns false
// when the file cannot be written.
bool writePng(const std::filesystem::path& path, const Image& image);

}  // namespace vozo::app::retro::testing

// Reading one audio file for the index, and the test hook that watches it.
// The scan itself is Source::Rescan (local.h) over runScan (scan_run.h).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "local/entry.h"
#include "local/folder_walk.h"

namespace vozo::local {

// The index entry of one file: its kind, tags, duration and kept cover
// (stored in `coverDir`). None when the file cannot be opened, or is AAC
// that is not playable ADTS, or M4A without an audio track we can decode.
std::optional<entry> readFile(const found& f, const std::filesystem::path& coverDir);

// Called with the path of every audio file a scan is about to open; an
// empty function removes it. For tests that count or hold file reads.
void SetOpenHookForTest(std::function<void(const std::string& path)> hook);

}  // namespace vozo::local

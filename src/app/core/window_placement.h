// A window's size and place, kept between runs under a name in a small
// JSON file of its own.
#pragma once

#include <filesystem>
#include <string>

class QWindow;

namespace vozo::app::placement {

// Puts the window where it was last saved under `name`; a saved place that
// no screen shows any more is left alone.
void restore(QWindow& window, const std::filesystem::path& file, const std::string& name);
// Records the window's size and place under `name`; errors are logged.
void save(const QWindow& window, const std::filesystem::path& file, const std::string& name);

}  // namespace vozo::app::placement

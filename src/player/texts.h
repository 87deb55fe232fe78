// User texts of the playback engine, in the user's language.
#pragma once

#include <string>
#include <string_view>

namespace vozo::player {

// The text in the current language.
std::string userText(std::string_view english);

}  // namespace vozo::player

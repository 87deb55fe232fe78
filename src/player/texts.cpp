/*
 * Gives back the English text unchanged, as an owned copy.
 */
#include "player/texts.h"

namespace vozo::player {

std::string userText(std::string_view english) { return std::string(english); }

}  // namespace vozo::player

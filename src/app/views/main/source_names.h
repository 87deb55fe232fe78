// The name the home header shows for a source: an English or Latin-letter
// name wherever one can be found, whatever language the source names itself
// in. UI thread only where a library is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vozo::local {
class Source;
}

namespace vozo::app {

class Library;

// The English service name of a well-known source id, compared without
// case; empty for any other id.
std::string tableSourceName(std::string_view id);

// Whether every code point of the name is ASCII, a letter of the Latin
// script, punctuation or white space; false for the empty name.
bool isLatinSourceName(std::string_view name);

// A display name made from an id: "vozo-my_radio.fm" gives "My Radio Fm".
std::string humanizeSourceID(std::string_view id);

// The header's name for a source with that id and its own name (its
// English name when it has one, else its display name).
std::string headerSourceName(std::string_view id, std::string_view ownName);
// The same for a library; empty for none.
std::string headerSourceName(Library* lib);

// The subtitle line of a source's name: for the local library with songs,
// the name, a middle dot and the count of songs, never translated.
std::string sourceSubtitle(const std::string& name, bool local, size_t songs);

// The line under the header's title: the name, and for the local library
// with songs in its catalog the number of songs too.
std::string headerSourceSubtitle(Library* lib, local::Source* localSource);

}  // namespace vozo::app

/*
 * Joins a track's artist names and totals the items of a search result over its five lists.
 */
#include "music/music.h"

namespace vozo::music {

std::string Track::ArtistNames() const {
  std::string out;
  for (size_t i = 0; i < Artists.size(); ++i) {
    if (i > 0) out += ", ";
    out += Artists[i].Name;
  }
  return out;
}

size_t SearchResult::Len() const {
  return Tracks.size() + Albums.size() + Artists.size() + Playlists.size() + Shows.size();
}

}  // namespace vozo::music

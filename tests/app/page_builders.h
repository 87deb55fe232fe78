// Artists, albums, songs and their pages as a fake source "fake" answers
// them, for the tests of the pages and the drawer that show them.
#pragma once

#include <cstdint>
#include <string>

#include "music/music.h"

namespace vozo::app::testing {

// The artist carries an id and a name and nothing else; the other builders here call it to fill
// their artist fields.
inline music::Artist person(const std::string& id, const std::string& name) {
  music::Artist a;
  a.ID = id;
  a.Name = name;
  return a;
}

// Whatever album is asked for, the artist is "ann", so albums from different calls share one
// artist id.
inline music::Album record(const std::string& id, const std::string& name,
                           const std::string& released = "2019-05-01") {
  music::Album a;
  a.ID = id;
  a.Name = name;
  a.Artists = {person("ann", "Ann Lee")};
  a.Released = released;
  return a;
}

// The length is in milliseconds: the default 200'000 is 3:20. The album is built from its id alone
// and so takes the default release date.
inline music::Track song(const std::string& id, const std::string& album, int64_t ms = 200'000) {
  music::Track t;
  t.ID = id;
  t.Source = "fake";
  t.Name = "Song " + id;
  t.Artists = {person("ann", "Ann Lee")};
  t.Album = record(album, "Album " + album);
  t.Duration = ms;
  return t;
}

// Song ids are the album id with the index added, so albumPage("x", 2) holds x0 and x1; zero songs
// leaves the list empty. The songs' own album keeps the default date even when another is passed
// for the page.
inline music::AlbumPage albumPage(const std::string& id, int songs, const std::string& released = "2019-05-01") {
  music::AlbumPage p;
  p.Album = record(id, "Album " + id, released);
  for (int i = 0; i < songs; ++i) p.Tracks.push_back(song(id + std::to_string(i), id));
  return p;
}

// The songs credit "ann" whatever artist the page is for, and they all sit on album "x".
inline music::ArtistPage artistPage(const std::string& id, const std::string& name, int songs, int albums) {
  music::ArtistPage p;
  p.Artist = person(id, name);
  for (int i = 0; i < songs; ++i) p.Tracks.push_back(song("s" + std::to_string(i), "x"));
  for (int i = 0; i < albums; ++i) p.Albums.push_back(record("al" + std::to_string(i), "Record " + std::to_string(i)));
  return p;
}

}  // namespace vozo::app::testing

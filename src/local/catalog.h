// The browsable form of the local index: every file a track with a stable
// id, grouped into albums and artists, sorted for display and indexed by id.
//
// A catalog is built in one go by buildCatalog and never changed afterwards;
// any number of threads may read one at once without a lock. It is replaced
// whole (an atomic swap of the shared pointer) when the entries change, and a
// reader that still holds the old one keeps using it safely. Every
// reference between items, albums and artists points inside the same
// catalog, so they live exactly as long as it does.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "local/entry.h"
#include "music/music.h"

namespace vozo::local {

struct album;
struct artist;

// One track: its index entry and what the catalog made of it.
struct item : entry {
  std::string id;                          // makeID("track", Path)
  std::vector<music::Artist> artists;      // catalog ids and names, no pictures
  struct album* album = nullptr;           // none when the album tag is empty
  std::string imageURL;                    // file URL of image(), or empty
  std::string sortName;                    // the title in lower case
  std::string search;                      // lower-case title, artists and album, one per line

  // The item as a shared record: source "local", the album's public form,
  // with the item's own picture over the album's.
  music::Track publicTrack() const;
};

// An album: its tracks in disc and track order.
struct album : music::Album {
  bool various = false;  // no album artist, and its tracks differ in artists
  std::vector<item*> items;
  std::string sortName;

  // The album as a shared record; a various-artists album names one artist,
  // "Various Artists" in the current language, with an empty id.
  music::Album publicAlbum() const;
};

// An artist: the tracks it performs on and the albums it appears on.
struct artist : music::Artist {
  std::vector<item*> items;           // in album order (byAlbum)
  std::vector<struct album*> albums;  // each once, sorted like the catalog's albums
  std::string sortName;
};

struct catalog {
  catalog() = default;
  catalog(const catalog&) = delete;
  catalog& operator=(const catalog&) = delete;

  std::vector<item*> items;  // by sortName, then path
  std::unordered_map<std::string, item*> byID;
  std::unordered_map<std::string, item*> byPath;
  std::vector<struct album*> albums;  // by sortName, then id
  std::unordered_map<std::string, struct album*> albumByID;
  std::vector<struct artist*> artists;  // by sortName, then id
  std::unordered_map<std::string, struct artist*> artistByID;

  // The tracks of the ids the catalog knows, in the order of the ids.
  std::vector<music::Track> resolve(const std::vector<std::string>& ids) const;

 private:
  friend std::shared_ptr<const catalog> buildCatalog(std::vector<entry> entries);
  struct artist* artistNamed(std::string_view name);
  void finishAlbum(struct album& a);

  // Owners of everything the lists and maps point at; deques keep addresses.
  std::deque<item> itemStore_;
  std::deque<struct album> albumStore_;
  std::deque<struct artist> artistStore_;
};

// The catalog of these entries; it does not depend on their order.
std::shared_ptr<const catalog> buildCatalog(std::vector<entry> entries);

// 16 lower-case hex digits of the SHA-256 of kind, a NUL byte and key.
std::string makeID(std::string_view kind, std::string_view key);
// What decides an item's album: the album tag and the album artist (or,
// without one, the item's folder).
std::string albumKey(const item& it);
// The artist names in an artist tag, split at " / ", ";", "、", " feat. " and
// " ft. " (any letter case), trimmed, each name once (first spelling kept).
std::vector<std::string> splitArtists(std::string_view tag);
// Track order within an album: disc, track number, sortName, path.
bool byTrack(const item* a, const item* b);
// Track order of an artist: album tracks first, by album, then byTrack.
bool byAlbum(const item* a, const item* b);
// publicAlbum of each album, in order.
std::vector<music::Album> publicAlbums(const std::vector<struct album*>& albums);

}  // namespace vozo::local

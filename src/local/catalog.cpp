/*
 * Turns a flat list of scanned entries into linked tracks, albums and artists. buildCatalog first
 * stores each item and ties it to its artists and album, then finishes the albums once they have
 * all their items, and sorts the lists last. The links are plain pointers into the catalog's own
 * stores, so stored elements must keep their addresses while the stores grow. IDs are hashes of
 * paths or lowercased names, so the same library gives the same IDs on every build.
 */
#include "local/catalog.h"

#include <algorithm>
#include <array>

#include "i18n/i18n.h"
#include "local/text_case.h"
#include "music/fetch.h"
#include "music/hash.h"

namespace vozo::local {
namespace {

// Separators of artist names; the word forms match in any letter case.
constexpr std::array<std::string_view, 5> kSeparators = {" / ", ";", "、", " feat. ", " ft. "};

// Folds ASCII letters of the text only, so separators must be written in lower case. `at` must not
// exceed the text's size, or the subtraction wraps around.
bool startsWithFold(std::string_view text, size_t at, std::string_view sep) {
  if (text.size() - at < sep.size()) return false;
  for (size_t i = 0; i < sep.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != sep[i]) return false;
  }
  return true;
}

// "/m/x/a.mp3" gives "/m/x", "/a.mp3" gives "/", and a bare "a.mp3" gives ".".
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The ID settles equal names, so the order does not vary between builds.
bool byNameThenID(const std::string& an, const std::string& aid, const std::string& bn, const std::string& bid) {
  if (an != bn) return an < bn;
  return aid < bid;
}

bool albumOrder(const album* a, const album* b) {
  return byNameThenID(a->sortName, a->ID, b->sortName, b->ID);
}

// Adds an album to an artist's list unless it was the last one added: every
// addition of one album happens within one finishAlbum, so this keeps each once.
void addAlbum(artist& ar, album* al) {
  if (ar.albums.empty() || ar.albums.back() != al) ar.albums.push_back(al);
}

}  // namespace

// The zero byte keeps kind and key apart, so "ab" with "c" differs from "a" with "bc". Eight bytes
// of the hash make 16 hex digits.
std::string makeID(std::string_view kind, std::string_view key) {
  std::string data;
  data.reserve(kind.size() + 1 + key.size());
  data.append(kind);
  data.push_back('\0');
  data.append(key);
  return toHex(std::string_view(sha256(data)).substr(0, 8));
}

// Without an album artist the folder takes its place, so albums of the same title in two folders
// stay separate. With one, tracks from several folders join into one album.
std::string albumKey(const item& it) {
  std::string key = lower(it.Album);
  key.push_back('\0');
  key += it.AlbumArtist.empty() ? folderOf(it.Path) : lower(it.AlbumArtist);
  return key;
}

// Cuts at each separator, trims the pieces and drops empty ones and repeats that differ only in
// letter case; the first spelling stays. "A feat. B; a" gives "A" and "B". "AC/DC" stays whole,
// because the slash separates only with spaces around it.
std::vector<std::string> splitArtists(std::string_view tag) {
  std::vector<std::string> parts;
  std::vector<std::string> seen;
  auto add = [&](std::string_view part) {
    part = trimSpace(part);
    if (part.empty()) return;
    std::string key = lower(part);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
    seen.push_back(std::move(key));
    parts.emplace_back(part);
  };
  size_t start = 0;
  for (size_t i = 0; i < tag.size();) {
    size_t matched = 0;
    for (auto sep : kSeparators) {
      if (startsWithFold(tag, i, sep)) {
        matched = sep.size();
        break;
      }
    }
    if (matched == 0) {
      ++i;
      continue;
    }
    add(tag.substr(start, i - start));
    i += matched;
    start = i;
  }
  add(tag.substr(start));
  return parts;
}

bool byTrack(const item* a, const item* b) {
  if (a->Disc != b->Disc) return a->Disc < b->Disc;
  if (a->Track != b->Track) return a->Track < b->Track;
  if (a->sortName != b->sortName) return a->sortName < b->sortName;
  return a->Path < b->Path;
}

bool byAlbum(const item* a, const item* b) {
  // Tracks without an album go last. Past the next line both albums are set, so albumOrder never
  // gets a null pointer.
  if ((a->album != nullptr) != (b->album != nullptr)) return a->album != nullptr;
  if (a->album == b->album) return byTrack(a, b);
  return albumOrder(a->album, b->album);
}

music::Track item::publicTrack() const {
  music::Track t;
  t.ID = id;
  t.Source = "local";
  t.Name = Title;
  t.Artists = artists;
  t.Duration = Duration;
  if (album != nullptr) t.Album = album->publicAlbum();
  // The track's own cover wins over the one its album took from another track.
  if (!imageURL.empty()) t.Album.ImageURL = imageURL;
  return t;
}

// Copies just the public base part. The name for various artists is translated on each call, so it
// follows a change of language without a new catalog.
music::Album album::publicAlbum() const {
  music::Album a = *this;
  if (various) {
    music::Artist v;
    v.Name = i18n::T("Various Artists");
    a.Artists = {v};
  }
  return a;
}

std::vector<music::Album> publicAlbums(const std::vector<album*>& albums) {
  std::vector<music::Album> out;
  out.reserve(albums.size());
  for (const album* a : albums) out.push_back(a->publicAlbum());
  return out;
}

// Keeps the order and repeats of the given IDs and skips unknown ones, so the result can be
// shorter than the list.
std::vector<music::Track> catalog::resolve(const std::vector<std::string>& ids) const {
  std::vector<music::Track> out;
  for (const auto& id : ids) {
    if (auto it = byID.find(id); it != byID.end()) out.push_back(it->second->publicTrack());
  }
  return out;
}

// Finds or creates the artist by lowercased name, so spellings that differ in case share one
// record under the first spelling met.
artist* catalog::artistNamed(std::string_view name) {
  std::string sortName = lower(name);
  std::string id = makeID("artist", sortName);
  if (auto it = artistByID.find(id); it != artistByID.end()) return it->second;
  artist& a = artistStore_.emplace_back();
  a.ID = std::move(id);
  a.Name = std::string(name);
  a.sortName = std::move(sortName);
  artistByID.emplace(a.ID, &a);
  return &a;
}

// Needs at least one item, and all of them linked already. It may create artists that appear only
// as album artists, so it has to run before the artist list is filled.
void catalog::finishAlbum(album& al) {
  std::sort(al.items.begin(), al.items.end(), byTrack);
  const item* first = al.items.front();
  if (!first->AlbumArtist.empty()) {
    // The album artist of the first track speaks for the whole album.
    for (const auto& name : splitArtists(first->AlbumArtist)) {
      artist* ar = artistNamed(name);
      al.Artists.push_back(static_cast<const music::Artist&>(*ar));
      addAlbum(*ar, &al);
    }
  } else {
    // Compares the IDs position by position: the same two artists in another order count as
    // different and make the album various.
    auto sameArtists = [&](const item* it) {
      if (it->artists.size() != first->artists.size()) return false;
      for (size_t i = 0; i < it->artists.size(); ++i) {
        if (it->artists[i].ID != first->artists[i].ID) return false;
      }
      return true;
    };
    if (std::all_of(al.items.begin(), al.items.end(), sameArtists)) {
      al.Artists = first->artists;
    } else {
      al.various = true;
    }
  }
  // In track order, the first cover and the first known year stand for the album. Every artist ID
  // here was registered when the item was linked, so at() finds it.
  for (const item* it : al.items) {
    if (al.ImageURL.empty()) al.ImageURL = it->imageURL;
    if (al.Released.empty() && it->Year > 0) al.Released = std::to_string(it->Year);
    for (const auto& a : it->artists) addAlbum(*artistByID.at(a.ID), &al);
  }
}

std::shared_ptr<const catalog> buildCatalog(std::vector<entry> entries) {
  auto cat = std::make_shared<catalog>();
  // Sorted by path so that the catalog does not depend on the list's order.
  std::vector<entry*> byPath;
  // Sorting pointers leaves the entries in place; the loop below then moves each one out.
  byPath.reserve(entries.size());
  for (auto& e : entries) byPath.push_back(&e);
  std::sort(byPath.begin(), byPath.end(), [](const entry* a, const entry* b) { return a->Path < b->Path; });
  cat->items.reserve(entries.size());
  cat->byID.reserve(entries.size());
  cat->byPath.reserve(entries.size());
  cat->albumByID.reserve(entries.size() / 4 + 1);
  cat->artistByID.reserve(entries.size() / 4 + 1);
  for (entry* e : byPath) {
    item& it = cat->itemStore_.emplace_back();
    static_cast<entry&>(it) = std::move(*e);
    it.id = makeID("track", it.Path);
    it.sortName = lower(it.Title);
    if (!it.image().empty()) it.imageURL = music::FileURL(it.image());

    for (const auto& name : splitArtists(it.Artist)) {
      artist* ar = cat->artistNamed(name);
      ar->items.push_back(&it);
      music::Artist copy;
      copy.ID = ar->ID;
      copy.Name = ar->Name;
      it.artists.push_back(std::move(copy));
    }

    // Line breaks between the fields keep a one-line query from matching across the end of one and
    // the start of the next.
    std::string search = it.Title;
    search += '\n';
    for (size_t i = 0; i < it.artists.size(); ++i) {
      if (i > 0) search += '\n';
      search += it.artists[i].Name;
    }
    search += '\n';
    search += it.Album;
    it.search = lower(search);

    if (!it.Album.empty()) {
      std::string albumID = makeID("album", albumKey(it));
      auto found = cat->albumByID.find(albumID);
      album* al = nullptr;
      if (found == cat->albumByID.end()) {
        al = &cat->albumStore_.emplace_back();
        al->ID = albumID;
        al->Name = it.Album;
        al->sortName = lower(it.Album);
        cat->albumByID.emplace(std::move(albumID), al);
        cat->albums.push_back(al);
      } else {
        al = found->second;
      }
      al->items.push_back(&it);
      it.album = al;
    }

    cat->items.push_back(&it);
    cat->byID[it.id] = &it;
    cat->byPath[it.Path] = &it;
  }

  // Waits until every item is linked, since the track order, the shared artists and the cover
  // depend on the full set.
  for (album* al : cat->albums) cat->finishAlbum(*al);

  std::sort(cat->items.begin(), cat->items.end(), [](const item* a, const item* b) {
    if (a->sortName != b->sortName) return a->sortName < b->sortName;
    return a->Path < b->Path;
  });
  std::sort(cat->albums.begin(), cat->albums.end(), albumOrder);

  cat->artists.reserve(cat->artistByID.size());
  // The map's order does not matter, as the list is sorted afterwards. The albums are sorted
  // before the cover search, so the artist's picture comes from the first album in name order that
  // has one.
  for (auto& [id, ar] : cat->artistByID) {
    cat->artists.push_back(ar);
    std::sort(ar->items.begin(), ar->items.end(), byAlbum);
    std::sort(ar->albums.begin(), ar->albums.end(), albumOrder);
    for (const album* al : ar->albums) {
      if (!al->ImageURL.empty()) {
        ar->ImageURL = al->ImageURL;
        break;
      }
    }
  }
  std::sort(cat->artists.begin(), cat->artists.end(), [](const artist* a, const artist* b) {
    return byNameThenID(a->sortName, a->ID, b->sortName, b->ID);
  });
  return cat;
}

}  // namespace vozo::local

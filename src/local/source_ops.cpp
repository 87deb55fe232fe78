/*
 * Answers the requests made to the local source: searching, opening albums, artists and pages, and
 * handing out lyrics and streams. The methods that need the catalog load the shared pointer once
 * at the start and work on that snapshot, so pointers and positions taken from it stay valid even
 * if another catalog is put in place meanwhile. Search splits the query into lower-case tokens,
 * collects the matches in list order and turns just the requested page into public records. Track
 * searches go through a cached index, the other kinds through a plain scan. Lyrics and Stream go
 * on from the catalog entry to the file on disk.
 */
#include <algorithm>
#include <array>

#include <sys/stat.h>

#include "i18n/i18n.h"
#include "local/catalog.h"
#include "local/local.h"
#include "local/m4a_track.h"
#include "local/search_index.h"
#include "local/tag_text.h"
#include "local/tags.h"
#include "local/text_case.h"
#include "music/fetch.h"
#include "music/files.h"
#include "music/format.h"
#include "music/utf8.h"

namespace vozo::local {

namespace {

constexpr int64_t kPageSize = 200;
constexpr size_t kHomeRow = 12;

constexpr std::array<std::string_view, 19> kLocalCapabilities = {
    "search", "playlists", "playlist", "album", "artist", "liked", "recent", "isLiked", "like", "browse",
    "createPlaylist", "renamePlaylist", "deletePlaylist", "addToPlaylist", "removeFromPlaylist",
    "movePlaylistTrack", "lyrics", "stream", "home"};

// Tests decoded code points, not bytes, so the wide spaces of other scripts split a query too:
// U+3000, the ideographic space, counts just as ' ' does.
bool isSpace(char32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The query in lower case, split at runs of white space.
std::vector<std::string> tokens(std::string_view query) {
  const std::string text = lower(query);
  std::vector<std::string> out;
  std::string cur;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const char32_t c = utf8::Next(text, pos);
    if (isSpace(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      // Copies the original bytes of the character, so nothing has to be encoded again. "Ab  C"
      // ends up as {"ab", "c"}: the second space finds cur empty and adds no token.
      cur.append(text, start, pos - start);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Whether every token occurs in the text.
bool matches(std::string_view text, const std::vector<std::string>& toks) {
  return std::all_of(toks.begin(), toks.end(), [&](const std::string& t) { return text.find(t) != text.npos; });
}

// The part of n matches that a page at `offset` shows: [start, end), and
// whether more follow.
struct pageRange {
  size_t start, end;
  bool more;
};

// A negative offset counts as 0 and one beyond the end gives an empty page. With n = 450, offset
// 200 gives {200, 400, true}, offset 400 gives {400, 450, false} and offset 900 gives {450, 450,
// false}.
pageRange pageOf(size_t n, int64_t offset) {
  const size_t start = std::min(n, static_cast<size_t>(std::max<int64_t>(offset, 0)));
  const size_t end = std::min(n, start + static_cast<size_t>(kPageSize));
  return {start, end, end < n};
}

// Goes through `list`, collecting the entries that `match` accepts, and
// turns the page at `offset` into records with `make`.
template <class T, class R, class Match, class Make>
std::vector<R> searchList(const std::vector<T>& list, int64_t offset, bool& more, Match match, Make make) {
  // Holds pointers into `list`, which must stay unchanged until the page is built. Every entry is
  // matched, since the page bounds and `more` depend on the full count, but `make` runs only for
  // the entries on the page.
  std::vector<const T*> found;
  for (const T& x : list) {
    if (match(x)) found.push_back(&x);
  }
  const pageRange r = pageOf(found.size(), offset);
  more = r.more;
  std::vector<R> out;
  out.reserve(r.end - r.start);
  for (size_t i = r.start; i < r.end; ++i) out.push_back(make(*found[i]));
  return out;
}

std::vector<music::Track> publicTracks(const std::vector<item*>& items, size_t limit = SIZE_MAX) {
  std::vector<music::Track> out;
  out.reserve(std::min(items.size(), limit));
  for (const item* it : items) {
    if (out.size() >= limit) break;
    out.push_back(it->publicTrack());
  }
  return out;
}

// The path without its extension: up to the last "." after the last separator.
std::string withoutExtension(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a directory: "a.b/song" comes back unchanged, while
  // "a.b/song.mp3" gives "a.b/song".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
  return path.substr(0, dot);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text holds an LRC time tag: "[", digits, ":" and two digits.
bool hasTimeTag(std::string_view text) {
  // Each "[" is tried in turn, so header tags before the first time do not matter: "[ar:X]" fails
  // for want of digits, then "[01:23.4]" succeeds. What follows the two digits is not checked.
  for (size_t i = text.find('['); i != std::string_view::npos; i = text.find('[', i + 1)) {
    size_t j = i + 1;
    while (j < text.size() && isDigit(text[j])) ++j;
    if (j > i + 1 && j + 2 < text.size() && text[j] == ':' && isDigit(text[j + 1]) && isDigit(text[j + 2])) return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<const searchIndex> Source::indexFor(const std::shared_ptr<const catalog>& c) {
  // The lock is held while the index is built, so searches arriving together wait for one build
  // and share it. The result is a shared pointer, so a search can go on using its index after
  // another call has replaced it.
  std::lock_guard lock(searchMu);
  // The same address alive in the weak pointer means the same catalog.
  if (!searched || searchedCat.lock() != c) {
    searched = std::make_shared<const searchIndex>(*c);
    // Held weakly, so the cache does not keep a replaced catalog alive. A bare address would not
    // do: once the old catalog is freed, a new one could get the same address and be served the
    // old index.
    searchedCat = c;
  }
  return searched;
}

music::Info Source::Info() {
  music::Info info;
  info.ID = "local";
  info.Name = i18n::T("Local Files");
  info.Playback = "stream";
  // The ids "songs", "albums" and "artists" are the page ids that Browse accepts and must change
  // together with it.
  info.Navigation = {
      music::NavItem{"", "", "home", ""},
      music::NavItem{"", "", "playlists", ""},
      music::NavItem{i18n::T("Songs"), "songs", "", "note"},
      music::NavItem{i18n::T("Albums"), "albums", "", "album"},
      music::NavItem{i18n::T("Artists"), "artists", "", "artist"},
      music::NavItem{"", "", "liked", ""},
  };
  return info;
}

bool Source::Can(std::string_view capability) {
  return std::find(kLocalCapabilities.begin(), kLocalCapabilities.end(), capability) != kLocalCapabilities.end();
}

// A kind other than the four tested here gives an empty result, not an error.
Result<music::SearchResult> Source::Search(const std::string& query, const music::SearchKind& kind, int64_t offset) {
  const std::shared_ptr<const catalog> c = cat.load();
  const std::vector<std::string> toks = tokens(query);
  music::SearchResult out;
  if (kind == "tracks") {
    // The hits are positions in c->items, so the index must come from this same snapshot. Loading
    // the catalog again here could pair them with a different list.
    const std::vector<size_t> hits = indexFor(c)->find(toks);
    const pageRange r = pageOf(hits.size(), offset);
    out.More = r.more;
    out.Tracks.reserve(r.end - r.start);
    for (size_t i = r.start; i < r.end; ++i) out.Tracks.push_back(c->items[hits[i]]->publicTrack());
  } else if (kind == "albums") {
    out.Albums = searchList<struct album*, music::Album>(
        c->albums, offset, out.More, [&](const struct album* a) { return matches(lower(a->Name), toks); },
        [](const struct album* a) { return a->publicAlbum(); });
  } else if (kind == "artists") {
    out.Artists = searchList<struct artist*, music::Artist>(
        c->artists, offset, out.More, [&](const struct artist* a) { return matches(lower(a->Name), toks); },
        [](const struct artist* a) { return music::Artist(*a); });
  } else if (kind == "playlists") {
    Result<std::vector<music::Playlist>> playlists = Playlists();
    out.Playlists = searchList<music::Playlist, music::Playlist>(
        *playlists, offset, out.More, [&](const music::Playlist& p) { return matches(lower(p.Name), toks); },
        [](const music::Playlist& p) { return p; });
  }
  return out;
}

Result<music::AlbumPage> Source::Album(const std::string& albumId) {
  const std::shared_ptr<const catalog> c = cat.load();
  const auto it = c->albumByID.find(albumId);
  if (it == c->albumByID.end()) return Errorf("no album %q", albumId);
  return music::AlbumPage{it->second->publicAlbum(), publicTracks(it->second->items)};
}

Result<music::ArtistPage> Source::Artist(const std::string& artistId) {
  const std::shared_ptr<const catalog> c = cat.load();
  const auto it = c->artistByID.find(artistId);
  if (it == c->artistByID.end()) return Errorf("no artist %q", artistId);
  const struct artist& a = *it->second;
  return music::ArtistPage{music::Artist(a), publicTracks(a.items), publicAlbums(a.albums)};
}

Result<music::Browse> Source::Home() {
  const std::shared_ptr<const catalog> c = cat.load();
  std::vector<music::Playlist> playlists = *Playlists();
  music::Browse home;
  // With neither songs nor playlists the page has no sections at all, rather than sections with
  // empty rows.
  if (c->items.empty() && playlists.empty()) return home;
  std::vector<music::Track> recent = *Recent();
  // Kept as a flag because `recent` is moved from below, and the last section still has to know
  // whether anything was played.
  const bool played = !recent.empty();

  if (played) {
    music::Section s;
    s.Title = i18n::T("Recently Played");
    if (recent.size() > kHomeRow) recent.resize(kHomeRow);
    s.Tracks = std::move(recent);
    home.Sections.push_back(std::move(s));
  }
  if (!c->albums.empty()) {
    music::Section s;
    s.Title = i18n::T("Albums");
    for (size_t i = 0; i < c->albums.size() && i < kHomeRow; ++i) s.Albums.push_back(c->albums[i]->publicAlbum());
    s.MorePage = "albums";
    home.Sections.push_back(std::move(s));
  }
  if (!playlists.empty()) {
    music::Section s;
    s.Title = i18n::T("Playlists");
    s.Playlists = std::move(playlists);
    home.Sections.push_back(std::move(s));
  }
  // Stands in for the recently played row, so the two do not appear together.
  if (!played && !c->items.empty()) {
    // The newest files, newest first; equal times keep catalog order. One
    // pass keeps the few best instead of sorting the whole catalog.
    std::vector<const item*> newest;
    for (const item* it : c->items) {
      // `newest` stays sorted by falling Mod, and upper_bound puts an equal time after those
      // already there. Items A, B, C with Mod 5, 9, 9 build up as A; B, A; B, C, A. A position at
      // or past kHomeRow means that the row is full of items at least as new.
      auto pos = std::upper_bound(newest.begin(), newest.end(), it,
                                  [](const item* a, const item* b) { return a->Mod > b->Mod; });
      if (pos - newest.begin() >= static_cast<std::ptrdiff_t>(kHomeRow)) continue;
      newest.insert(pos, it);
      if (newest.size() > kHomeRow) newest.pop_back();
    }
    music::Section s;
    s.Title = i18n::T("Songs");
    for (const item* it : newest) s.Tracks.push_back(it->publicTrack());
    s.MorePage = "songs";
    home.Sections.push_back(std::move(s));
  }
  return home;
}

// Returns the whole list as one section with no paging. An unknown page id is an error, unlike an
// unknown kind in Search.
Result<music::Browse> Source::Browse(const std::string& pageId) {
  const std::shared_ptr<const catalog> c = cat.load();
  music::Browse page;
  music::Section s;
  if (pageId == "songs") {
    page.Title = i18n::T("Songs");
    page.Subtitle = i18n::Songs(static_cast<int64_t>(c->items.size()));
    s.Tracks = publicTracks(c->items);
  } else if (pageId == "albums") {
    page.Title = i18n::T("Albums");
    s.Albums = publicAlbums(c->albums);
  } else if (pageId == "artists") {
    page.Title = i18n::T("Artists");
    s.Artists.reserve(c->artists.size());
    for (const struct artist* a : c->artists) s.Artists.push_back(music::Artist(*a));
  } else {
    return Errorf("no page %q", pageId);
  }
  page.Sections.push_back(std::move(s));
  return page;
}

// A lyrics file beside the track wins over lyrics in its tags, and it is handed on without the
// time tag test. Only an unknown track id is an error; a track whose file can't be opened simply
// has no lyrics.
Result<music::Lyrics> Source::Lyrics(const std::string& trackId) {
  const std::shared_ptr<const catalog> c = cat.load();
  const auto found = c->byID.find(trackId);
  if (found == c->byID.end()) return music::ErrUnavailable;
  const std::string path = found->second->Path;

  const std::string base = withoutExtension(path);
  // Both spellings are tried because file names may be case-sensitive. For "x/song.flac" the names
  // are "x/song.lrc" and then "x/song.LRC".
  for (const char* ext : {".lrc", ".LRC"}) {
    if (Result<std::string> text = readFile(base + ext)) return music::Lyrics{decodeTextFile(*text), {}, {}};
  }

  Result<std::unique_ptr<fileReader>> file = fileReader::Open(path);
  if (!file) return music::Lyrics{};
  const int64_t size = (*file)->Size().value_or(0);
  const fileTags tags = readTags(**file, fileType(**file, path), size, path);
  // Plain lyrics without times are not offered: the views show timed lines.
  if (hasTimeTag(tags.lyrics)) return music::Lyrics{tags.lyrics, {}, {}};
  return music::Lyrics{};
}

Result<music::Stream> Source::Stream(const std::string& trackId, const std::string&) {
  const std::shared_ptr<const catalog> c = cat.load();
  const auto found = c->byID.find(trackId);
  if (found == c->byID.end()) return music::ErrUnavailable;
  const item& it = *found->second;

  Result<std::unique_ptr<fileReader>> file = fileReader::Open(it.Path);
  if (!file) return music::ErrUnavailable;
  struct stat st {};
  // Asks the open descriptor rather than the path, so size and kind belong to the file that was
  // opened even if the path is replaced meanwhile. Directories, pipes and devices are turned down.
  if (::fstat((*file)->fd(), &st) != 0 || !S_ISREG(st.st_mode)) return music::ErrUnavailable;

  music::Stream out;
  out.URL = music::FileURL(it.Path);
  out.Type = fileType(**file, it.Path);
  out.Size = static_cast<int64_t>(st.st_size);
  out.Gain = it.Gain;
  out.Peak = it.Peak;
  bool lossless = out.Type == "wav" || out.Type == "flac";
  // An m4a container may hold lossy or lossless audio, so the type alone can't tell and the codec
  // of its track decides. If no track is found, the quality stays "high". out.Size must be set
  // before this call.
  if (out.Type == "m4a") {
    const std::optional<audioTrack> track = m4aTrack(**file, out.Size);
    lossless = track && (track->codec == "alac" || track->codec == "fLaC");
  }
  out.Quality = lossless ? "lossless" : "high";
  return out;
}

}  // namespace vozo::local

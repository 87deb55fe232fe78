/*
 * Builds the text and links of artist, album and track lines, and loads, changes and plays album
 * and artist pages through the caches in Library. A load or change marks its state busy, calls the
 * source through runWorker and hands the answer back through post. There the answer is dropped if
 * forget has raised the epoch since the start, and a cache entry is looked up again by id, because
 * it may have been trimmed meanwhile. A changed cache is followed by bumpPage, so that the views
 * read it again.
 */
#include "app/core/library_pages.h"

#include <numeric>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/page_loads.h"
#include "app/core/peek.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "app/kit/small_pieces.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

namespace {

// Leaves query and kind empty, so two routes to the same page compare equal.
route pageRoute(Page kind, const std::string& src, const std::string& id) {
  route r;
  r.page = kind;
  r.src = src;
  r.id = id;
  return r;
}

// A track the source gave without its source belongs to the library that answered.
void own(std::vector<music::Track>& tracks, const std::string& libId) {
  for (music::Track& t : tracks) {
    if (t.Source.empty()) t.Source = libId;
  }
}

}  // namespace

// openSpan reads these same keys back, so a key renamed here has to change there too. A span
// without a target has `link` false and carries no page, src or id.
QVariantList spanList(const std::vector<linkSpan>& spans) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(spans.size()));
  for (const linkSpan& s : spans) {
    QVariantMap m{{"text", QString::fromStdString(s.text)}, {"link", s.to.has_value()}};
    if (s.to) {
      m["page"] = static_cast<int>(s.to->page);
      m["src"] = QString::fromStdString(s.to->src);
      m["id"] = QString::fromStdString(s.to->id);
    }
    if (s.peek) {
      m["peek"] = true;
      m["image"] = QString::fromStdString(s.image);
    }
    out.push_back(m);
  }
  return out;
}

std::string plainText(const std::vector<linkSpan>& spans) {
  std::string out;
  for (const linkSpan& s : spans) out += s.text;
  return out;
}

std::string artistNames(const std::vector<music::Artist>& artists) {
  std::string out;
  for (const music::Artist& a : artists) {
    if (!out.empty()) out += ", ";
    out += a.Name;
  }
  return out;
}

// Takes the first four bytes, cut back to a whole UTF-8 character: "2021-05-03" gives "2021",
// while "199é" gives "199", since its fourth byte is only half of the é. Anything under four bytes
// gives an empty string. Digits are not checked for.
std::string releaseYear(std::string_view released) {
  if (released.size() < 4) return {};
  size_t end = 4;
  // A continuation byte after the cut means the cut split a character.
  if (released.size() > end) {
    while (end > 0 && (static_cast<unsigned char>(released[end]) & 0xC0) == 0x80) --end;
  }
  return std::string(released.substr(0, end));
}

// Names and year are joined by a separator only when both are there: "Name · 2021", or just "2021"
// on an artist's page.
std::string albumSubtitle(const music::Album& a, bool onArtistPage) {
  std::string line;
  if (!onArtistPage) line = artistNames(a.Artists);
  const std::string year = releaseYear(a.Released);
  if (!year.empty()) line += (line.empty() ? "" : " · ") + year;
  return line;
}

// One album has a text of its own, and zero songs or albums add nothing, so the line can be empty.
std::string artistCounts(const music::ArtistPage& p) {
  std::string line;
  if (!p.Tracks.empty()) line = i18n::Songs(static_cast<int64_t>(p.Tracks.size()));
  std::string albums;
  if (p.Albums.size() == 1) albums = i18n::T("1 album");
  else if (p.Albums.size() > 1) albums = i18n::Tf("%d albums", static_cast<int64_t>(p.Albums.size()));
  if (!albums.empty()) line += (line.empty() ? "" : " · ") + albums;
  return line;
}

// All names of an episode, the album's included, lead to its show. Otherwise a name is a link only
// if it has an id and the library can open that kind of page; with no library everything is plain
// text. artistLinksPeek counts on exactly one span per artist with one separator between, so the
// two have to change together.
std::vector<linkSpan> artistLinks(const Library* lib, const music::Track& t, bool album) {
  const bool episode = !t.ShowID.empty() && lib && lib->can("show");
  const std::string src = lib ? lib->id : std::string();
  std::vector<linkSpan> out;
  for (size_t i = 0; i < t.Artists.size(); ++i) {
    const music::Artist& a = t.Artists[i];
    if (i > 0) out.push_back({", ", std::nullopt});
    if (episode) out.push_back({a.Name, pageRoute(Page::Show, src, t.ShowID)});
    else if (!a.ID.empty() && lib && lib->can("artist")) out.push_back({a.Name, pageRoute(Page::Artist, src, a.ID)});
    else out.push_back({a.Name, std::nullopt});
  }
  if (album && !t.Album.Name.empty()) {
    if (!t.Artists.empty()) out.push_back({" — ", std::nullopt});
    if (episode) out.push_back({t.Album.Name, pageRoute(Page::Show, src, t.ShowID)});
    else if (!t.Album.ID.empty() && lib && lib->can("album")) out.push_back({t.Album.Name, pageRoute(Page::Album, src, t.Album.ID)});
    else out.push_back({t.Album.Name, std::nullopt});
  }
  return out;
}

std::vector<linkSpan> artistLinksPeek(const Library* lib, const music::Track& t) {
  std::vector<linkSpan> out = artistLinks(lib, t, false);
  const bool episode = !t.ShowID.empty() && lib && lib->can("show");
  // These links carry the show's id, while openSpan opens a peek as an artist.
  if (episode) return out;
  // Spans alternate name, ", ", name…: the names sit at the even places.
  for (size_t i = 0; i < t.Artists.size(); ++i) {
    // Three artists give five spans, so the last index used is 2 * 2 = 4.
    linkSpan& s = out[2 * i];
    if (!s.to) continue;
    s.peek = true;
    s.image = t.Artists[i].ImageURL;
  }
  return out;
}

std::vector<linkSpan> albumMeta(const Library* lib, const music::AlbumPage& p) {
  std::vector<linkSpan> out;
  const std::string src = lib ? lib->id : std::string();
  for (size_t i = 0; i < p.Album.Artists.size(); ++i) {
    const music::Artist& a = p.Album.Artists[i];
    if (i > 0) out.push_back({", ", std::nullopt});
    if (!a.ID.empty() && lib && lib->can("artist")) out.push_back({a.Name, pageRoute(Page::Artist, src, a.ID)});
    else out.push_back({a.Name, std::nullopt});
  }
  std::vector<std::string> parts;
  if (!p.Album.Released.empty()) parts.push_back(p.Album.Released);
  // Added even for no tracks, so `parts` is never empty and the separator that starts `rest`
  // always has something after it.
  parts.push_back(i18n::Songs(static_cast<int64_t>(p.Tracks.size())));
  const int64_t total = std::accumulate(p.Tracks.begin(), p.Tracks.end(), int64_t{0},
                                        [](int64_t sum, const music::Track& t) { return sum + t.Duration; });
  // Durations are summed as milliseconds; a total of 0 shows no length.
  if (total > 0) parts.push_back(kit::clock(std::chrono::milliseconds(total)));
  std::string rest = p.Album.Artists.empty() ? "" : " · ";
  for (size_t i = 0; i < parts.size(); ++i) rest += (i > 0 ? " · " : "") + parts[i];
  out.push_back({rest, std::nullopt});
  return out;
}

LibraryPages::LibraryPages(App& app) : QObject(&app), app_(app) {
  // currentLinks depends on both the current track and the libraries, so either change sends the
  // same signal.
  connect(app.ps(), &PlayerState::trackChanged, this, &LibraryPages::nowLinksChanged);
  // Which names are links follows the sources enabled.
  connect(app.sources(), &Sources::librariesChanged, this, &LibraryPages::nowLinksChanged);
}

// Names the entries a trim must spare. Any kind but Artist asks the peek for an album, so this
// suits only those two caches.
std::vector<std::string> LibraryPages::kept(Library* lib, Page kind) const {
  return {onScreen(lib, kind), app_.peek()->shownIn(lib, kind == Page::Artist ? "artist" : "album")};
}

std::string LibraryPages::onScreen(Library* lib, Page kind) const {
  const route& r = app_.router().shown();
  if (lib && r.page == kind && r.src == lib->id) return r.id;
  return {};
}

// Fetches an album once: one that is cached or on its way is left alone. A failed load leaves the
// album absent and `loading` false, so calling again retries.
void LibraryPages::loadAlbum(Library* lib, const std::string& id) {
  if (!lib) return;
  auto [it, added] = lib->albums.try_emplace(id);
  if (added) trimCacheKeeping(lib->albums, id, kept(lib, Page::Album));
  // The trim spares the id just stored, so at() finds it.
  albumData& e = lib->albums.at(id);
  if (e.album || e.loading) return;
  e.loading = true;
  e.err.clear();
  lib->bumpPage();
  const int epoch = lib->epoch;
  // The worker uses its own shared copy of src and only passes `lib` along; the library's fields
  // are touched again only in the posted part.
  app_.runWorker([this, lib, src = lib->src, id, epoch] {
    Result<music::AlbumPage> got = src->Album(id);
    app_.post([this, lib, id, epoch, got = std::move(got)]() mutable {
      if (lib->epoch != epoch) return;
      auto it = lib->albums.find(id);
      // Trimmed meanwhile: the answer has nowhere to go.
      if (it == lib->albums.end()) return;
      albumData& e = it->second;
      e.loading = false;
      if (got) {
        // Done before caching, so that playAlbum can later queue these tracks straight from the
        // cache with their source set.
        own(got->Tracks, lib->id);
        e.album = std::move(*got);
      } else {
        e.err = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load this album"));
      }
      lib->bumpPage();
    });
  });
}

// Takes the same steps as loadAlbum, on the artists cache.
void LibraryPages::loadArtist(Library* lib, const std::string& id) {
  if (!lib) return;
  auto [it, added] = lib->artists.try_emplace(id);
  if (added) trimCacheKeeping(lib->artists, id, kept(lib, Page::Artist));
  artistData& e = lib->artists.at(id);
  if (e.page || e.loading) return;
  e.loading = true;
  e.err.clear();
  lib->bumpPage();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, id, epoch] {
    Result<music::ArtistPage> got = src->Artist(id);
    app_.post([this, lib, id, epoch, got = std::move(got)]() mutable {
      if (lib->epoch != epoch) return;
      auto it = lib->artists.find(id);
      if (it == lib->artists.end()) return;
      artistData& e = it->second;
      e.loading = false;
      if (got) {
        own(got->Tracks, lib->id);
        e.page = std::move(*got);
      } else {
        e.err = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load this artist"));
      }
      lib->bumpPage();
    });
  });
}

// Shows the new state at once and turns it back if the source fails. While a save is in flight
// further calls do nothing, so two quick clicks send one request.
void LibraryPages::toggleAlbumSaved(Library* lib, const std::string& id) {
  if (!lib) return;
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  auto it = lib->albums.find(id);
  if (it == lib->albums.end() || !it->second.album || it->second.saving) return;
  albumData& e = it->second;
  const bool on = !e.album->Album.Saved;
  e.album->Album.Saved = on;
  e.saving = true;
  lib->bumpPage();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, id, on, epoch] {
    Error err = src->SaveAlbum(id, on);
    app_.post([this, lib, id, on, epoch, err] {
      if (lib->epoch != epoch) return;
      auto it = lib->albums.find(id);
      if (it != lib->albums.end()) it->second.saving = false;
      if (err) {
        // `on` was the opposite of the state before the click, so !on restores it: an unsaved
        // album goes to true, then back to false.
        if (it != lib->albums.end() && it->second.album) it->second.album->Album.Saved = !on;
        lib->bumpPage();
        app_.sources()->actionFailed(lib, err, i18n::T("That didn't work. Try again later."));
        return;
      }
      // The saved list starts over; a page on its way belongs to the old one.
      lib->savedAlbums.clear();
      // This also clears `loading`; if a page was on its way, loadSavedAlbums below would
      // otherwise return at once.
      lib->savedAlbumsPaged = {};
      ++lib->savedAlbumsGen;
      lib->bumpPage();
      const route& shown = app_.router().shown();
      // With another page on screen the list stays empty and not loaded until loadSavedAlbums is
      // next called.
      if (shown.page == Page::SavedAlbums && shown.src == lib->id) loadSavedAlbums(lib);
    });
  });
}

// Asks for the page that follows what has arrived: with 50 albums held the offset is 50. Only one
// page is fetched at a time, as two with the same offset would append the same albums twice.
void LibraryPages::loadSavedAlbums(Library* lib) {
  if (!lib || lib->savedAlbumsPaged.loading) return;
  lib->savedAlbumsPaged.loading = true;
  lib->savedAlbumsPaged.err.clear();
  lib->bumpPage();
  const auto offset = static_cast<int64_t>(lib->savedAlbums.size());
  const int epoch = lib->epoch, gen = lib->savedAlbumsGen;
  app_.runWorker([this, lib, src = lib->src, offset, epoch, gen] {
    Result<music::AlbumList> got = src->SavedAlbums(offset);
    app_.post([this, lib, epoch, gen, got = std::move(got)] {
      // `loading` is left as it is here, since by now it may belong to a newer load of the new
      // list.
      if (lib->epoch != epoch || lib->savedAlbumsGen != gen) return;
      paged& p = lib->savedAlbumsPaged;
      p.loading = false;
      if (!got) {
        p.err = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load your albums"));
      } else {
        lib->savedAlbums.insert(lib->savedAlbums.end(), got->Albums.begin(), got->Albums.end());
        p.loaded = true;
        // An empty page ends the list whatever the source says, because the next request would
        // have the same offset.
        p.more = got->More && !got->Albums.empty();
      }
      lib->bumpPage();
    });
  });
}

// Flips first and turns back on failure, as toggleAlbumSaved does, with `following` as the guard
// against a second request.
void LibraryPages::toggleFollow(Library* lib, const std::string& id) {
  if (!lib) return;
  auto it = lib->artists.find(id);
  if (it == lib->artists.end() || !it->second.page || it->second.following) return;
  // Checked after the entry, so an artist that is not loaded prompts no sign-in; toggleAlbumSaved
  // checks in the other order.
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  artistData& e = it->second;
  const bool on = !e.page->Artist.Following;
  e.page->Artist.Following = on;
  e.following = true;
  lib->bumpPage();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, id, on, epoch] {
    Error err = src->FollowArtist(id, on);
    app_.post([this, lib, id, on, epoch, err] {
      if (lib->epoch != epoch) return;
      auto it = lib->artists.find(id);
      if (it != lib->artists.end()) it->second.following = false;
      if (err) {
        if (it != lib->artists.end() && it->second.page) it->second.page->Artist.Following = !on;
        lib->bumpPage();
        app_.sources()->actionFailed(lib, err, i18n::T("That didn't work. Try again later."));
        return;
      }
      lib->bumpPage();
      app_.shell()->setToast(i18n::T(on ? "Following" : "Unfollowed"));
    });
  });
}

// An artist not cached or a tab already chosen changes nothing and raises no revision.
void LibraryPages::setArtistTab(Library* lib, const std::string& id, int tab) {
  if (!lib) return;
  auto it = lib->artists.find(id);
  if (it == lib->artists.end() || it->second.tab == tab) return;
  it->second.tab = tab;
  lib->bumpPage();
}

// Plays from the cache at once, or fetches the album, caches it and then plays it. Each accepted
// request takes a number from countPlay, so a slow fetch does not take over from a play asked for
// after it.
void LibraryPages::playAlbum(Library* lib, const std::string& id, bool shuffle) {
  if (!lib) return;
  // Without shuffle the whole list is queued but starts at the first available track: if tracks 0
  // and 1 are unavailable, at index 2.
  auto play = [this, shuffle](const std::vector<music::Track>& tracks) {
    const auto& pl = app_.pl();
    if (!pl || tracks.empty()) return;
    if (shuffle) pl->PlayShuffled(tracks);
    else pl->PlayQueue(tracks, firstPlayable(tracks));
  };
  if (auto it = lib->albums.find(id); it != lib->albums.end() && it->second.album) {
    // The number is not needed here, but counting makes an album still being fetched lose to this
    // one.
    app_.pageLoads()->countPlay();
    play(it->second.album->Tracks);
    return;
  }
  // One fetch per album: a second click would only restart the first's play.
  if (!lib->playingAlbums.insert(id).second) return;
  // Has to come after the check above: a repeated click that counted would outdate the running
  // fetch, and then neither would play.
  const int seq = app_.pageLoads()->countPlay();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, id, seq, epoch, play] {
    Result<music::AlbumPage> got = src->Album(id);
    app_.post([this, lib, id, seq, epoch, play, got = std::move(got)]() mutable {
      if (lib->epoch != epoch) return;
      // Has to follow the epoch check: forget empties the set, so after it the id may stand for a
      // newer fetch.
      lib->playingAlbums.erase(id);
      if (!got) {
        (void)app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load this album"));
        return;
      }
      own(got->Tracks, lib->id);
      auto [it, added] = lib->albums.try_emplace(id);
      // A page load may have filled the entry meanwhile; its album stays, along with a saved state
      // changed since.
      if (!it->second.album) {
        it->second.album = std::move(*got);
        it->second.loading = false;
        it->second.err.clear();
      }
      if (added) trimCacheKeeping(lib->albums, id, kept(lib, Page::Album));
      lib->bumpPage();
      // Another play asked for meanwhile wins; the album stays cached.
      if (seq != app_.pageLoads()->playSeq()) return;
      // `got` may have been moved from, so the tracks come from the cached entry.
      if (auto held = lib->albums.find(id); held != lib->albums.end() && held->second.album) play(held->second.album->Tracks);
    });
  });
}

void LibraryPages::openPage(const route& r) {
  app_.router().open(r);
  app_.showMain();
}

void LibraryPages::openArtist(const std::string& src, const std::string& artistId) {
  openPage(pageRoute(Page::Artist, src, artistId));
}

// Takes a map made by spanList. Missing keys read as false, 0 or empty, so plain text does
// nothing. The peek is tested first, because such a span carries a page as well.
void LibraryPages::openSpan(const QVariantMap& span) {
  if (!span.value("link").toBool()) return;
  if (span.value("peek").toBool()) {
    app_.peek()->openPeek(span.value("src").toString(), QStringLiteral("artist"), span.value("id").toString(),
                          span.value("text").toString(), span.value("image").toString());
    return;
  }
  openPage(pageRoute(static_cast<Page>(span.value("page").toInt()), span.value("src").toString().toStdString(),
                     span.value("id").toString().toStdString()));
}

// A card gives only its id, so the album is taken to be the current library's.
void LibraryPages::openAlbum(const QString& id) {
  Library* lib = app_.sources()->current();
  if (!lib) return;
  openPage(pageRoute(Page::Album, lib->id, id.toStdString()));
}

void LibraryPages::playAlbumCard(const QString& id, bool shuffle) { playAlbum(app_.sources()->current(), id.toStdString(), shuffle); }

// Empty without a player or a current track. The library is found from the track, not taken from
// current().
QVariantList LibraryPages::currentLinks(bool album) const {
  const auto& pl = app_.pl();
  if (!pl) return {};
  std::optional<music::Track> t = pl->Current();
  if (!t) return {};
  return spanList(artistLinks(app_.sources()->trackLib(*t), *t, album));
}

}  // namespace vozo::app

#include "moc_library_pages.cpp"

/*
 * Builds a song's menu as a tree of entries holding closures, then flattens it for QML, which
 * cannot hold the closures, into maps that carry act numbers. songItems assembles the groups and
 * ends with playlistItems; SongMenu::build numbers the runnable entries and keeps their closures,
 * and pick finds one by its number. The closures hold copies of the track and ids, because they
 * run after the references they were built from may be gone.
 */
#include "app/core/song_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <iterator>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/downloads.h"
#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/core/playlist_edits.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

std::function<Error(const std::string&)> copyToClipboard = [](const std::string& text) {
  QClipboard* clip = QGuiApplication::clipboard();
  if (clip == nullptr) return Error::New("no clipboard");
  clip->setText(QString::fromStdString(text));
  return Error();
};

namespace {

// An entry with empty text is what listOf turns into a separator.
songMenuItem separator() { return {}; }

route routeTo(Page kind, const std::string& src, const std::string& id) {
  route r;
  r.page = kind;
  r.src = src;
  r.id = id;
  return r;
}

// The copy ignores a clipboard that refused: there is nothing to show.
std::function<void()> copying(std::string text) {
  return [text = std::move(text)] { (void)copyToClipboard(text); };
}

}  // namespace

// Groups are added only when they have something to show, each preceded by its own separator, so
// none is left dangling. Without a library for the track the copy items remain and the "go to"
// group is empty.
songMenuItems songItems(App& app, const music::Track& t, const std::string& playlist) {
  Library* lib = app.sources()->trackLib(t);
  songMenuItems menu;
  menu.push_back({i18n::T("Copy Title"), copying(t.Name), {}});
  const std::string artists = t.ArtistNames();
  if (!artists.empty()) menu.push_back({i18n::T("Copy Title and Artists"), copying(t.Name + " - " + artists), {}});
  if (!t.URL.empty()) {
    menu.push_back(separator());
    menu.push_back({i18n::T("Copy Link"), copying(t.URL), {}});
  }
  if (canDownload(app, t)) {
    menu.push_back(separator());
    menu.push_back({i18n::T("Download…"), [&app, t] { download(app, t); }, {}});
  }

  songMenuItems goTo;
  if (lib != nullptr) {
    LibraryPages* pages = app.libraryPages();
    const std::string src = lib->id;
    if (!t.ShowID.empty() && lib->can("show")) {
      goTo.push_back({i18n::T("Go to Podcast"), [pages, r = routeTo(Page::Show, src, t.ShowID)] { pages->openPage(r); }, {}});
    }
    if (lib->can("artist")) {
      for (const music::Artist& a : t.Artists) {
        // An artist without an id has no page to open, so a song by three artists of whom one
        // lacks an id gets two entries.
        if (a.ID.empty()) continue;
        goTo.push_back({i18n::Tf("Go to Artist: %s", a.Name), [pages, src, id = a.ID] { pages->openArtist(src, id); }, {}});
      }
    }
    if (!t.Album.ID.empty() && lib->can("album")) {
      goTo.push_back({i18n::Tf("Go to Album: %s", t.Album.Name),
                      [pages, r = routeTo(Page::Album, src, t.Album.ID)] { pages->openPage(r); }, {}});
    }
  }
  if (!goTo.empty()) {
    menu.push_back(separator());
    std::move(goTo.begin(), goTo.end(), std::back_inserter(menu));
  }
  playlistItems(app, menu, t, playlist);
  return menu;
}

// Works in two steps: the submenu for adding, then the items for the page's own playlist. It stops
// early when the library is absent or signed out, or when it can neither add nor is on a
// playlist's page.
void playlistItems(App& app, songMenuItems& menu, const music::Track& t, const std::string& playlist) {
  Library* lib = app.sources()->trackLib(t);
  if (lib == nullptr || lib->signedOut()) return;
  const bool adds = lib->can("addToPlaylist");
  if (!adds && playlist.empty()) return;
  const bool current = lib == app.sources()->current();
  // Removing and moving need the song's library to be the current one as well as an editable
  // playlist, so a song from another source gets neither.
  const bool inEditable = !playlist.empty() && current && editablePlaylist(*lib, playlist) != nullptr;
  PlaylistEdits* edits = app.playlistEdits();
  // The library may go while the menu is open (its plug-in removed).
  const QPointer<Library> held(lib);

  if (adds) {
    songMenuItem add{i18n::T("Add to Playlist"), nullptr, {}};
    if (lib->can("createPlaylist") && current) {
      add.items.push_back({i18n::T("New Playlist…"), [edits, t] { edits->newPlaylist(t); }, {}});
    }
    songMenuItems targets;
    for (const music::Playlist& p : lib->mine) {
      if (p.ID == playlist || p.Fixed) continue;
      // The closure keeps the playlist's id rather than a reference into lib->mine, and tests the
      // library pointer when run, since QPointer turns null once the object is destroyed.
      targets.push_back({p.Name, [edits, held, id = p.ID, t] {
                           if (held) edits->addTo(held, id, t);
                         }, {}});
    }
    if (!targets.empty()) add.items.push_back(separator());
    std::move(targets.begin(), targets.end(), std::back_inserter(add.items));
    menu.push_back(separator());
    menu.push_back(std::move(add));
  }

  if (!inEditable) return;
  if (lib->can("removeFromPlaylist")) {
    menu.push_back({i18n::T("Remove from Playlist"), [edits, held, playlist, t] {
                      if (held) edits->removeFrom(held, playlist, t);
                    }, {}});
  }
  auto page = lib->playlists.find(playlist);
  if (!lib->can("movePlaylistTrack") || page == lib->playlists.end()) return;
  const std::vector<music::Track>& tracks = page->second.Tracks;
  // The position is that of the first track with the same id. In a list of three, position 0
  // offers only "Move Down", position 1 both, and position 2 only "Move Up".
  auto first = std::find_if(tracks.begin(), tracks.end(), [&](const music::Track& x) { return x.ID == t.ID; });
  if (first == tracks.end()) return;
  const auto i = first - tracks.begin();
  auto move = [edits, held, playlist, t](int step) {
    return [edits, held, playlist, t, step] {
      if (held) edits->moveTrack(held, playlist, t, step);
    };
  };
  if (i > 0) menu.push_back({i18n::T("Move Up"), move(-1), {}});
  if (static_cast<size_t>(i) + 1 < tracks.size()) menu.push_back({i18n::T("Move Down"), move(+1), {}});
}

SongMenu::SongMenu(App& app) : QObject(&app), app_(app) {}

QVariantList SongMenu::build(const music::Track& t, const std::string& playlist) {
  // Acts keep counting up, so a pick from a menu built before finds nothing.
  first_ += static_cast<int>(acts_.size());
  // The numbering has to advance before the list is emptied, as it uses its size. If the first
  // menu had 5 acts, the next starts at 5, and a late pick(3) gives -2 and is dropped.
  acts_.clear();
  songMenuItems items = songItems(app_, t, playlist);
  return listOf(items);
}

// Walks the entries depth first and moves each closure into acts_, so the items passed in are
// spent afterwards. Submenus share the same numbering, which lets pick work without knowing the
// nesting.
QVariantList SongMenu::listOf(songMenuItems& items) {
  QVariantList out;
  for (songMenuItem& it : items) {
    QVariantMap m;
    if (it.text.empty()) {
      m.insert("separator", true);
    } else if (!it.items.empty() || !it.run) {
      // An entry without an action counts as a submenu even when its list is empty; otherwise an
      // empty function would be stored and calling it would throw.
      m.insert("text", QString::fromStdString(it.text));
      m.insert("items", listOf(it.items));
    } else {
      m.insert("text", QString::fromStdString(it.text));
      // The number is taken before the push, while the size still equals the index the closure is
      // about to get.
      m.insert("act", first_ + static_cast<int>(acts_.size()));
      acts_.push_back(std::move(it.run));
    }
    out.push_back(m);
  }
  return out;
}

QVariantList SongMenu::forCurrent() {
  const std::optional<music::Track>& t = app_.ps()->track();
  if (!t) return {};
  return build(*t, {});
}

QVariantList SongMenu::forQueued(int index) {
  if (!app_.pl()) return {};
  const std::vector<music::Track>& queue = app_.pl()->Queue();
  // The index comes from QML and the queue may have changed since, so one outside it yields an
  // empty menu.
  if (index < 0 || static_cast<size_t>(index) >= queue.size()) return {};
  return build(queue[static_cast<size_t>(index)], {});
}

void SongMenu::pick(int act) {
  const int n = act - first_;
  if (n < 0 || static_cast<size_t>(n) >= acts_.size()) return;
  // The action may open a page that builds another menu: run a copy.
  std::function<void()> run = acts_[static_cast<size_t>(n)];
  run();
}

}  // namespace vozo::app

#include "moc_song_menu.cpp"

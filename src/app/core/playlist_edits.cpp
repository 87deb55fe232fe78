/*
 * Edits playlists and runs the naming and delete dialogs. Saving, renaming, deleting, removing and
 * moving change the library's data at once, then call the source on a worker, and the posted
 * answer undoes the change if the source refused. Creating a playlist and adding a song wait for
 * the answer before anything is changed. Edits to the lists of playlists also mark a running load
 * of those lists as outdated, and load them again once the answer is in. The revision bumps after
 * each change tell readers that the data moved.
 */
#include "app/core/playlist_edits.h"

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"

namespace vozo::app {

namespace {

bool listed(const std::vector<music::Playlist>& lists, const std::string& id) {
  return std::any_of(lists.begin(), lists.end(), [&](const music::Playlist& p) { return p.ID == id; });
}

// The record's own flag can lag behind the library's list, so either one counts.
bool isSaved(const Library& lib, const music::Playlist& p) { return p.Saved || listed(lib.saved, p.ID); }

int indexOf(const std::vector<music::Track>& tracks, const std::string& id) {
  auto it = std::find_if(tracks.begin(), tracks.end(), [&](const music::Track& t) { return t.ID == id; });
  return it == tracks.end() ? -1 : static_cast<int>(it - tracks.begin());
}

}  // namespace

// The pointer leads into lib.mine and dies when that vector is replaced, so callers copy what they
// need before they edit.
const music::Playlist* editablePlaylist(const Library& lib, const std::string& id) {
  auto it = std::find_if(lib.mine.begin(), lib.mine.end(),
                         [&](const music::Playlist& p) { return p.ID == id && !p.Fixed; });
  return it == lib.mine.end() ? nullptr : &*it;
}

// The empty entry separates the two actions and is added only when both are there. A fixed
// playlist gets no menu entries.
std::vector<playlistAction> playlistMenu(const Library& lib, const music::Playlist& p) {
  std::vector<playlistAction> items;
  if (p.Fixed) return items;
  const bool rename = lib.can("renamePlaylist");
  if (rename) items.push_back({i18n::T("Rename…"), "rename"});
  if (lib.can("deletePlaylist")) {
    if (rename) items.push_back({});
    items.push_back({i18n::T("Delete Playlist…"), "delete"});
  }
  return items;
}

PlaylistEdits::PlaylistEdits(App& app) : QObject(&app), app_(app) {}

// Returns whether a load was running. The caller must pass that on to settle, because the load it
// outdated has to be made up for by a new one.
bool PlaylistEdits::outdateLoads(Library* lib) {
  if (lib->mineRunning == 0) return false;
  ++lib->mineSeq;
  return true;
}

// outdateLoads has to stand first: with dropped first, a true value would skip the call and a load
// begun during the request would not be outdated. When neither holds, no load was disturbed and
// none is started.
void PlaylistEdits::settle(Library* lib, bool dropped) {
  if (outdateLoads(lib) || dropped) app_.pageLoads()->loadMine(lib);
}

void PlaylistEdits::toggleSaved(Library* lib, const music::Playlist& given) {
  if (lib == nullptr) return;
  // A copy, since the reference may lead into lib->saved, which setSaved replaces below.
  const music::Playlist p = given;
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  // The set holds the ids with a request under way, so a second toggle of the same playlist is
  // ignored until the answer erases its id.
  if (!lib->savingPl.insert(p.ID).second) return;
  const bool was = isSaved(*lib, p);
  const bool on = !was;
  // A newly saved playlist goes to the front. For a removed one, former keeps its old place, so a
  // refused removal from index 3 puts it back at index 3; -1 means it was not in the list.
  const int former = setSaved(lib, on, 0, p);
  const bool dropped = outdateLoads(lib);
  // The source is captured here, so the worker need not read the library, which changes on the UI
  // thread.
  app_.runWorker([this, lib, src = lib->src, p, on, was, former, dropped] {
    const Error err = src->SavePlaylist(p.ID, on);
    app_.post([this, lib, p, on, was, former, dropped, err] {
      lib->savingPl.erase(p.ID);
      if (err) {
        setSaved(lib, was, former < 0 ? 0 : static_cast<size_t>(former), p);
        app_.sources()->actionFailed(lib, err, i18n::T("That didn't work. Try again later."));
      } else {
        app_.shell()->setToast(i18n::T(on ? "Saved" : "Removed from Saved"));
      }
      settle(lib, dropped);
    });
  });
}

// Sets the flag on the cached page, if there is one, and rebuilds the saved list. The old entry is
// taken out before the new one goes in, so an id is not listed twice. Returns the index the entry
// had before, or -1.
int PlaylistEdits::setSaved(Library* lib, bool on, size_t at, const music::Playlist& p) {
  if (auto page = lib->playlists.find(p.ID); page != lib->playlists.end()) {
    page->second.Saved = on;
    lib->bumpPl();
  }
  std::vector<music::Playlist> list = lib->saved;
  int former = -1;
  if (auto it = std::find_if(list.begin(), list.end(), [&](const music::Playlist& s) { return s.ID == p.ID; });
      it != list.end()) {
    former = static_cast<int>(it - list.begin());
    list.erase(it);
  }
  if (on) {
    music::Playlist entry = p;
    entry.Saved = true;
    // List entries carry no songs; those stay with the cached page.
    entry.Tracks.clear();
    // The list may have shrunk since the index was taken, so it is capped: index 5 in a list of 2
    // becomes 2, the end.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), std::move(entry));
  }
  lib->saved = std::move(list);
  lib->bumpMine();
  return former;
}

void PlaylistEdits::newPlaylist(std::optional<music::Track> add) {
  Library* lib = app_.sources()->current();
  if (lib == nullptr) return;
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  if (!lib->can("createPlaylist")) return;
  // A new number cuts the dialog off from a create still under way: that answer will no longer
  // clear the busy mark or close the dialog. This is why busy_ can be reset here.
  ++namingSeq_;
  // An empty rename_ means the dialog creates; otherwise it holds the id of the playlist to
  // rename.
  rename_.clear();
  add_ = std::move(add);
  busy_ = false;
  setName({});
  // Set directly, not through setNamingOpen, which would return early on an open dialog and leave
  // its title and button untold of the new purpose.
  namingOpen_ = true;
  Q_EMIT namingChanged();
  app_.shell()->overlaysMoved();
}

void PlaylistEdits::startRename(const music::Playlist& p) {
  ++namingSeq_;
  rename_ = p.ID;
  add_.reset();
  busy_ = false;
  setName(QString::fromStdString(p.Name));
  namingOpen_ = true;
  Q_EMIT namingChanged();
  app_.shell()->overlaysMoved();
}

void PlaylistEdits::setNamingOpen(bool on) {
  if (on == namingOpen_) return;
  namingOpen_ = on;
  Q_EMIT namingChanged();
  app_.shell()->overlaysMoved();
}

void PlaylistEdits::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  Q_EMIT nameChanged();
}

QString PlaylistEdits::namingTitle() const {
  return QString::fromStdString(i18n::T(rename_.empty() ? "New Playlist" : "Rename Playlist"));
}

QString PlaylistEdits::submitLabel() const {
  if (busy_) return QString::fromStdString(i18n::T("Creating…"));
  return QString::fromStdString(rename_.empty() ? i18n::T("Create") : i18n::T("Save"));
}

// Creating keeps the dialog open and busy until the answer, and a failure leaves it open with the
// name still typed. Renaming closes it at once and shows the new name before the source has
// agreed.
void PlaylistEdits::submitName() {
  const std::string name = name_.trimmed().toStdString();
  if (name.empty() || busy_) return;
  Library* lib = app_.sources()->current();
  if (lib == nullptr) return;
  if (rename_.empty()) {
    busy_ = true;
    Q_EMIT namingChanged();
    // The create keeps its own library, name and song: the dialog may be
    // closed and opened again for another before the answer.
    const int seq = namingSeq_;
    const std::optional<music::Track> add = add_;
    const bool dropped = outdateLoads(lib);
    app_.runWorker([this, lib, src = lib->src, name, seq, add, dropped] {
      Result<music::Playlist> got = src->CreatePlaylist(name);
      app_.post([this, lib, seq, add, dropped, got = std::move(got)] {
        // False when the dialog was started again meanwhile, say for number 5 while this create
        // belongs to 4. The playlist is still listed and opened, but the dialog is left alone.
        const bool same = seq == namingSeq_;
        if (same) {
          busy_ = false;
          Q_EMIT namingChanged();
        }
        if (!got) {
          app_.sources()->actionFailed(lib, got.error(), i18n::T("Couldn't create the playlist. Try again later."));
          settle(lib, dropped);
          return;
        }
        if (same) setNamingOpen(false);
        music::Playlist made = *got;
        made.Mine = true;
        made.Tracks.clear();
        // A load finished in the meantime may already have brought the new playlist in.
        if (!listed(lib->mine, made.ID)) {
          std::vector<music::Playlist> mine;
          mine.reserve(lib->mine.size() + 1);
          mine.push_back(made);
          mine.insert(mine.end(), lib->mine.begin(), lib->mine.end());
          lib->mine = std::move(mine);
        }
        // Cached before the route is opened, so the page finds a record, still without songs.
        lib->cachePlaylist(made.ID, made, app_.clock());
        lib->bumpMine();
        route r;
        r.page = Page::Playlist;
        r.src = lib->id;
        r.id = made.ID;
        app_.router().open(std::move(r));
        // The song can be added only now, since the playlist's id comes with the answer.
        if (add) addTo(lib, made.ID, *add);
        settle(lib, dropped);
      });
    });
    return;
  }
  setNamingOpen(false);
  const music::Playlist* p = editablePlaylist(*lib, rename_);
  if (p == nullptr || p->Name == name) return;
  // Copied before setPlaylistName replaces the vector that p points into.
  const std::string id = p->ID, old = p->Name;
  setPlaylistName(lib, id, name);
  const bool dropped = outdateLoads(lib);
  app_.runWorker([this, lib, src = lib->src, id, name, old, dropped] {
    const Error err = src->RenamePlaylist(id, name);
    app_.post([this, lib, id, old, dropped, err] {
      if (err) {
        setPlaylistName(lib, id, old);
        app_.sources()->actionFailed(lib, err, i18n::T("Couldn't rename the playlist. Try again later."));
      }
      settle(lib, dropped);
    });
  });
}

// The name is held both in the list and in the cached page, so both are changed and both revisions
// bumped. A refused rename calls this again with the old name.
void PlaylistEdits::setPlaylistName(Library* lib, const std::string& id, const std::string& name) {
  std::vector<music::Playlist> mine = lib->mine;
  for (music::Playlist& p : mine) {
    if (p.ID == id) p.Name = name;
  }
  lib->mine = std::move(mine);
  if (auto page = lib->playlists.find(id); page != lib->playlists.end()) page->second.Name = name;
  lib->bumpMine();
  lib->bumpPl();
}

void PlaylistEdits::confirmDelete(const music::Playlist& p) {
  deleteId_ = p.ID;
  deleteName_ = p.Name;
  deletingOpen_ = true;
  Q_EMIT deletingChanged();
  app_.shell()->overlaysMoved();
}

void PlaylistEdits::setDeletingOpen(bool on) {
  if (on == deletingOpen_) return;
  deletingOpen_ = on;
  Q_EMIT deletingChanged();
  app_.shell()->overlaysMoved();
}

QString PlaylistEdits::deleteQuestion() const {
  return QString::fromStdString(i18n::Tf("Delete the playlist “%s”? This can't be undone.", deleteName_));
}

// Takes the playlist out of the list and off the screen before the source is asked. Its index and
// record are kept for putting it back.
void PlaylistEdits::deleteChosen() {
  setDeletingOpen(false);
  Library* lib = app_.sources()->current();
  if (lib == nullptr) return;
  const std::string id = deleteId_;
  auto it = std::find_if(lib->mine.begin(), lib->mine.end(), [&](const music::Playlist& p) { return p.ID == id; });
  if (it == lib->mine.end()) return;
  const size_t at = static_cast<size_t>(it - lib->mine.begin());
  const music::Playlist entry = *it;
  std::vector<music::Playlist> mine = lib->mine;
  mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
  lib->mine = std::move(mine);
  lib->bumpMine();
  const std::string libId = lib->id;
  // Playlist ids are compared together with the library's id, so a page of another library with
  // the same id is not touched.
  auto itsPage = [&](const route& r) { return r.page == Page::Playlist && r.src == libId && r.id == id; };
  Router& router = app_.router();
  router.forgetRoutes(itsPage);
  if (itsPage(router.shown())) router.leave(lib);
  const bool dropped = outdateLoads(lib);
  app_.runWorker([this, lib, src = lib->src, id, entry, at, dropped] {
    const Error err = src->DeletePlaylist(id);
    app_.post([this, lib, id, entry, at, dropped, err] {
      if (err) {
        // A reload during the request may have listed it again, and inserting it then would show
        // it twice.
        if (!listed(lib->mine, id)) {
          std::vector<music::Playlist> mine = lib->mine;
          mine.insert(mine.begin() + static_cast<std::ptrdiff_t>(std::min(at, mine.size())), entry);
          lib->mine = std::move(mine);
          lib->bumpMine();
        }
        app_.sources()->actionFailed(lib, err, i18n::T("Couldn't delete the playlist. Try again later."));
      } else {
        // The cached page and its time stamp go only once the delete succeeded, so a refusal has
        // just the list entry to restore.
        lib->playlists.erase(id);
        lib->plAt.erase(id);
        lib->bumpPl();
        app_.shell()->setToast(i18n::T("Playlist deleted"));
      }
      settle(lib, dropped);
    });
  });
}

void PlaylistEdits::addTo(Library* lib, const std::string& playlistId, const music::Track& t) {
  app_.runWorker([this, lib, src = lib->src, playlistId, trackId = t.ID] {
    const Error err = src->AddToPlaylist(playlistId, {trackId});
    app_.post([this, lib, playlistId, err] {
      if (err) {
        app_.sources()->actionFailed(lib, err, i18n::T("Couldn't add it to the playlist. Try again later."));
        return;
      }
      app_.shell()->setToast(i18n::T("Added to the playlist"));
      playlistChanged(lib, playlistId);
    });
  });
}

// Drops the cached songs with their time stamp. The page is fetched again right away only if it is
// on screen, without playing it; the list of playlists is reloaded in either case.
void PlaylistEdits::playlistChanged(Library* lib, const std::string& playlistId) {
  lib->playlists.erase(playlistId);
  lib->plAt.erase(playlistId);
  lib->bumpPl();
  const route& shown = app_.router().shown();
  if (shown.page == Page::Playlist && shown.src == lib->id && shown.id == playlistId) {
    app_.pageLoads()->loadPlaylist(lib, playlistId, false);
  }
  app_.pageLoads()->loadMine(lib);
}

void PlaylistEdits::removeFrom(Library* lib, const std::string& playlistId, const music::Track& t) {
  // The edited list is known by where its tracks lie: a reload installs
  // another, which a refusal must leave alone.
  std::optional<std::vector<music::Track>> before;
  const music::Track* installed = nullptr;
  size_t installedSize = 0;
  if (auto page = lib->playlists.find(playlistId); page != lib->playlists.end()) {
    before = page->second.Tracks;
    std::vector<music::Track> kept;
    for (const music::Track& held : page->second.Tracks) {
      // Drops every entry with this id, so a song held twice disappears in both places.
      if (held.ID != t.ID) kept.push_back(held);
    }
    page->second.Tracks = std::move(kept);
    // Taken after the move, when the vector has its final storage.
    installed = page->second.Tracks.data();
    installedSize = page->second.Tracks.size();
    lib->bumpPl();
  }
  app_.runWorker([=, this, src = lib->src, trackId = t.ID] {
    const Error err = src->RemoveFromPlaylist(playlistId, {trackId});
    app_.post([=, this] {
      if (!err) {
        app_.pageLoads()->loadMine(lib);
        return;
      }
      if (before) {
        auto page = lib->playlists.find(playlistId);
        if (page != lib->playlists.end() && sameList(installed, installedSize, page->second.Tracks)) {
          page->second.Tracks = *before;
          lib->bumpPl();
        }
      }
      app_.sources()->actionFailed(lib, err, i18n::T("Couldn't remove it from the playlist. Try again later."));
    });
  });
}

// Swaps the song with the one step places away. In a list of five, index 2 with step -1 trades
// places with index 1, while index 4 with step 1 would reach 5 and is ignored.
void PlaylistEdits::moveTrack(Library* lib, const std::string& playlistId, const music::Track& t, int step) {
  auto page = lib->playlists.find(playlistId);
  if (page == lib->playlists.end()) return;
  std::vector<music::Track>& tracks = page->second.Tracks;
  const int from = indexOf(tracks, t.ID);
  if (from < 0) return;
  const int to = from + step;
  if (to < 0 || to >= static_cast<int>(tracks.size())) return;
  std::vector<music::Track> before = tracks;
  // Swapping in a copy gives the installed list storage of its own. If a second move follows
  // before the first is answered, a refusal of the first finds other storage and does not undo the
  // second.
  std::vector<music::Track> moved = tracks;
  std::swap(moved[static_cast<size_t>(from)], moved[static_cast<size_t>(to)]);
  tracks = std::move(moved);
  const music::Track* installed = tracks.data();
  const size_t installedSize = tracks.size();
  lib->bumpPl();
  app_.runWorker([=, this, before = std::move(before), src = lib->src] {
    const Error err = src->MovePlaylistTrack(playlistId, from, to);
    app_.post([=, this] {
      // The order already shown is the one the source accepted, so nothing is reloaded.
      if (!err) return;
      auto held = lib->playlists.find(playlistId);
      if (held != lib->playlists.end() && sameList(installed, installedSize, held->second.Tracks)) {
        held->second.Tracks = before;
        lib->bumpPl();
      }
      app_.sources()->actionFailed(lib, err, i18n::T("Couldn't move the song. Try again later."));
    });
  });
}

}  // namespace vozo::app

#include "moc_playlist_edits.cpp"

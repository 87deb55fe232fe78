/*
 * Turns the current library's own or saved playlists into records with extra menus for QML.
 * Signals from the sources, the tab and the library's revision all end in refresh(), which
 * rebuilds the items only when the playlistsKey differs from the last one. A library switch passes
 * through follow() first, which moves the revision connection to the new library. Menu picks come
 * back as id and action text, are looked up in the live list, and leave as signals on Playlists.
 */
#include "app/views/playlists/playlists_view.h"

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/playlist_edits.h"
#include "app/core/playlists.h"
#include "app/core/library.h"
#include "i18n/i18n.h"

namespace vozo::app {

playlistsKey playlistsKeyOf(const Library* lib, int tab) {
  playlistsKey k;
  k.lib = lib;
  k.tab = tab;
  if (!lib) return k;
  k.mineRev = lib->mineRev();
  k.hasMineMenu = lib->can("renamePlaylist") || lib->can("deletePlaylist");
  k.hasSavedMenu = lib->can("savePlaylist");
  return k;
}

std::vector<extraItem> extraMenuOf(const Library& lib, const music::Playlist& p, int tab) {
  if (tab == 1) {
    if (!lib.can("savePlaylist")) return {};
    return {{i18n::T("Remove from Saved"), "unsave"}};
  }
  std::vector<extraItem> items;
  for (const playlistAction& a : playlistMenu(lib, p)) items.push_back({a.text, a.act});
  return items;
}

PlaylistsView::PlaylistsView(QObject* parent) : QObject(parent) {
  if (App* a = App::instance()) {
    connect(a->sources(), &Sources::librarySwitched, this, &PlaylistsView::follow);
    connect(a->sources(), &Sources::librariesChanged, this, &PlaylistsView::refresh);
    connect(a->playlists(), &Playlists::tabChanged, this, [this] {
      Q_EMIT tabChanged();
      refresh();
    });
  }
  follow();
}

int PlaylistsView::tab() const {
  const App* a = App::instance();
  return a ? a->playlists()->tab() : 0;
}

void PlaylistsView::setTab(int tab) {
  if (App* a = App::instance()) a->playlists()->setTab(tab == 1 ? 1 : 0);
}

void PlaylistsView::follow() {
  // Without this the library left behind would go on triggering refreshes. On the first call the
  // connection is empty and nothing happens.
  disconnect(mineTie_);
  App* a = App::instance();
  lib_ = a ? a->sources()->current() : nullptr;
  if (lib_) mineTie_ = connect(lib_, &Library::mineRevChanged, this, &PlaylistsView::refresh);
  refresh();
}

const std::vector<music::Playlist>* PlaylistsView::shownList() const {
  if (!lib_) return nullptr;
  return tab() == 1 ? &lib_->saved : &lib_->mine;
}

void PlaylistsView::refresh() {
  // Settled ahead of the key test because createPlaylist is not part of the key; after the early
  // return a change in it would be missed.
  const bool create = lib_ && lib_->can("createPlaylist");
  if (create != canCreate_) {
    canCreate_ = create;
    Q_EMIT canCreateChanged();
  }
  const playlistsKey key = playlistsKeyOf(lib_, tab());
  // built_ lets the first call through even when the key equals a default one, as with no library
  // on tab 0.
  if (built_ && key == key_) return;
  built_ = true;
  key_ = key;
  items_.clear();
  if (const auto* list = shownList()) {
    for (const music::Playlist& p : *list) {
      QVariantMap item = playlistRecord(p);
      QVariantList extra;
      for (const extraItem& e : extraMenuOf(*lib_, p, key.tab)) {
        extra.push_back(QVariantMap{{"text", QString::fromStdString(e.text)}, {"act", QString::fromStdString(e.act)}});
      }
      item["extra"] = extra;
      items_.push_back(item);
    }
  }
  Q_EMIT bodyChanged();
}

void PlaylistsView::pickExtra(const QString& id, const QString& act) {
  App* a = App::instance();
  const auto* list = shownList();
  if (!a || !list) return;
  const std::string want = id.toStdString();
  auto it = std::find_if(list->begin(), list->end(), [&](const music::Playlist& p) { return p.ID == want; });
  if (it == list->end()) return;
  // A copy: the action may change the list it came from.
  const music::Playlist p = *it;
  // The menu is worked out again because the card may have been built before the library's
  // abilities changed; an action no longer offered is dropped.
  const std::vector<extraItem> offered = extraMenuOf(*lib_, p, tab());
  const std::string what = act.toStdString();
  if (std::none_of(offered.begin(), offered.end(), [&](const extraItem& e) { return e.act == what; })) return;
  if (what == "unsave") Q_EMIT a->playlists()->saveToggleAsked(lib_, p);
  else if (what == "rename") Q_EMIT a->playlists()->renameAsked(lib_, p);
  else if (what == "delete") Q_EMIT a->playlists()->deleteAsked(lib_, p);
}

void PlaylistsView::newPlaylist() {
  if (App* a = App::instance()) a->playlistEdits()->newPlaylist(std::nullopt);
}

}  // namespace vozo::app

#include "moc_playlists_view.cpp"

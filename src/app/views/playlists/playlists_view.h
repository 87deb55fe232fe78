// What the playlists page shows, kept apart from its QML: the chosen tab's
// playlists with each card's extra menu and the new-playlist button's
// presence. The page body is rebuilt only when the key it was built for
// changes; the carousel follows the tab's position itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "music/music.h"

namespace vozo::app {

class Library;

// What the body was built for; equal keys keep the body.
struct playlistsKey {
  const Library* lib = nullptr;
  int mineRev = 0;
  int tab = 0;
  // The library offers "renamePlaylist" or "deletePlaylist".
  bool hasMineMenu = false;
  // The library offers "savePlaylist".
  bool hasSavedMenu = false;
  friend bool operator==(const playlistsKey&, const playlistsKey&) = default;
};
playlistsKey playlistsKeyOf(const Library* lib, int tab);

// One item of a card's extra menu: its label and what it does ("unsave",
// "rename", "delete"); an item with no label is a separator.
struct extraItem {
  std::string text;
  std::string act;
  friend bool operator==(const extraItem&, const extraItem&) = default;
};
// The extra menu of a card on the tab: "Remove from Saved" on Saved when
// the source can save playlists; rename and delete as the source offers on
// Mine, for playlists that are not fixed; otherwise none.
std::vector<extraItem> extraMenuOf(const Library& lib, const music::Playlist& p, int tab);

class PlaylistsView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 Mine, 1 Saved; the application's, kept across visits.
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  // The source can create playlists: the button and its balancing space.
  Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
  // The tab's playlists as records (see playlistRecord), each with its
  // extra menu under "extra" (maps of text and act).
  Q_PROPERTY(QVariantList items READ items NOTIFY bodyChanged)

 public:
  explicit PlaylistsView(QObject* parent = nullptr);

  int tab() const;
  void setTab(int tab);
  bool canCreate() const { return canCreate_; }
  QVariantList items() const { return items_; }

  // Runs the extra item `act` on the tab's playlist of that id.
  Q_INVOKABLE void pickExtra(const QString& id, const QString& act);
  // The new-playlist button: asks for a name, with no song to add.
  Q_INVOKABLE void newPlaylist();

 Q_SIGNALS:
  void tabChanged();
  void canCreateChanged();
  // The tab, its playlists or their menus changed: the body is built again.
  void bodyChanged();

 private:
  void follow();
  void refresh();
  const std::vector<music::Playlist>* shownList() const;

  QPointer<Library> lib_;
  QMetaObject::Connection mineTie_;
  bool built_ = false;
  playlistsKey key_;
  bool canCreate_ = false;
  QVariantList items_;
};

}  // namespace vozo::app

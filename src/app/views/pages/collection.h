// What the playlist and liked-songs pages show, kept apart from their QML:
// the playlist's meta line, cover and actions, Play and Shuffle, and the two
// pages' state objects, each following its library's revisions.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "app/core/play_pair.h"
#include "app/kit/track_list_model.h"
#include "music/music.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {
class Library;
}

namespace vozo::app::pages {

// The playlist's picture; without one, its first song's album art.
std::string collectionCoverURL(const music::Playlist& p);
// The owner, the songs held and their total length: "X · 3 songs · 9:05".
std::string playlistMeta(const music::Playlist& p);
// Another's playlist the source can save.
bool savable(const Library& lib, const music::Playlist& p);
bool isSaved(const Library& lib, const music::Playlist& p);
// The own, unfixed playlist of that id, when the source can rename or
// delete playlists; none otherwise.
const music::Playlist* editable(const Library& lib, const std::string& id);
// The playlist page of the shown route: its state, hero texts, actions and
// rows, redrawn on the library's plRev and mineRev.
class PlaylistView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the playlist, 1 loading, 2 failed.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString image READ image NOTIFY changed)
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool saved READ saved NOTIFY changed)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
  // The More button's menu: maps of text and act; no text is a separator.
  Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)
  Q_PROPERTY(vozo::app::PlayPair* buttons READ buttons CONSTANT)

 public:
  // For the route shown now, in the current library.
  explicit PlaylistView(QObject* parent = nullptr);

  int state() const { return state_; }
  QString name() const { return QString::fromStdString(p_.Name); }
  QString image() const { return QString::fromStdString(collectionCoverURL(p_)); }
  QString meta() const { return QString::fromStdString(playlistMeta(p_)); }
  QString description() const;
  QString err() const { return QString::fromStdString(err_); }
  bool canSave() const { return canSave_; }
  bool saved() const { return saved_; }
  bool canEdit() const { return canEdit_; }
  kit::TrackListModel* tracks() { return &model_; }
  PlayPair* buttons() { return &buttons_; }

  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleSave();
  QVariantList menu() const;
  // Runs the More menu's "rename" or "delete".
  Q_INVOKABLE void pickMenu(const QString& act);

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  std::string id_;
  int state_ = 1;
  music::Playlist p_;
  std::string err_;
  bool canSave_ = false, saved_ = false, canEdit_ = false;
  kit::TrackListModel model_;
  PlayPair buttons_;
};

// The liked-songs page of the current library, redrawn on its likedRev.
class LikedView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the songs, 1 loading, 2 failed, 3 none liked yet.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool more READ more NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)

 public:
  explicit LikedView(QObject* parent = nullptr);
  int state() const { return state_; }
  QString err() const { return QString::fromStdString(err_); }
  bool loading() const { return loading_; }
  bool more() const { return more_; }
  kit::TrackListModel* tracks() { return &model_; }
  // The next page, asked by the list near its end and by Retry.
  Q_INVOKABLE void loadMore();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  int state_ = 1;
  std::string err_;
  bool loading_ = false, more_ = false;
  size_t held_ = 0;
  kit::TrackListModel model_;
};

}  // namespace vozo::app::pages

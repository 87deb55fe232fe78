// What the album, artist and saved-albums pages show, kept apart from their
// QML: each follows its library's pageRev and reads the caches the library
// pages fill (core/library_pages.h).
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "app/core/play_pair.h"
#include "app/kit/track_list_model.h"
#include "music/music.h"

namespace vozo::app {
class Library;
}

namespace vozo::app::browse {

// The header picture of an album: its own, else its first song's album's.
std::string albumImage(const music::AlbumPage& p);
// A card as the grid draws it: id, name, image, subtitle, actions (the
// source can open albums).
QVariantMap albumCardRecord(const music::Album& a, bool onArtistPage, bool actions);

// Album cards in rows of a fixed count, one list row per row of cards, so
// that a grid of thousands builds only the rows in view.
class AlbumRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the pages hand theirs out")
  Q_PROPERTY(int albums READ albumCount NOTIFY albumsChanged)

 public:
  enum Roles { CardsRole = Qt::UserRole + 1 };
  explicit AlbumRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  // Replaces the albums, shown as cards of that kind (see albumCardRecord);
  // only appended rows are announced when the new list starts with the old
  // one. A row's cards are made when the view asks for it: thousands of
  // albums cost a page that opens on them only the rows it shows.
  void setAlbums(std::vector<music::Album> albums, bool onArtistPage, bool actions);
  int albumCount() const { return static_cast<int>(albums_.size()); }
  static constexpr int columns = 5;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override { return {{CardsRole, "cards"}}; }

 Q_SIGNALS:
  void albumsChanged();

 private:
  std::vector<music::Album> albums_;
  bool onArtistPage_ = false, actions_ = false;
};

// The album page of the shown route.
class AlbumView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the album, 1 loading, 2 failed.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString image READ image NOTIFY changed)
  // The meta line's pieces for LinkText.
  Q_PROPERTY(QVariantList meta READ meta NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool saved READ saved NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)
  Q_PROPERTY(vozo::app::PlayPair* buttons READ buttons CONSTANT)

 public:
  explicit AlbumView(QObject* parent = nullptr);
  int state() const { return state_; }
  QString name() const { return name_; }
  QString image() const { return image_; }
  QVariantList meta() const { return meta_; }
  QString err() const { return err_; }
  bool canSave() const { return canSave_; }
  bool saved() const { return saved_; }
  kit::TrackListModel* tracks() { return &model_; }
  PlayPair* buttons() { return &buttons_; }

  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleSave();
  Q_INVOKABLE void openLink(const QVariantMap& span);

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  std::string id_;
  int state_ = 1;
  QString name_, image_, err_;
  QVariantList meta_;
  bool canSave_ = false, saved_ = false;
  kit::TrackListModel model_;
  PlayPair buttons_;
};

// The artist page of the shown route.
class ArtistView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the artist, 1 loading, 2 failed.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString image READ image NOTIFY changed)
  Q_PROPERTY(QString counts READ counts NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(bool hasTracks READ hasTracks NOTIFY changed)
  Q_PROPERTY(bool hasAlbums READ hasAlbums NOTIFY changed)
  // The albums view rather than the songs: no songs, or albums chosen.
  Q_PROPERTY(bool albumsView READ albumsView NOTIFY changed)
  // The chosen view, 0 songs or 1 albums; kept with the cached artist.
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)
  Q_PROPERTY(bool canFollow READ canFollow NOTIFY changed)
  Q_PROPERTY(bool followed READ followed NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)
  Q_PROPERTY(vozo::app::browse::AlbumRows* albums READ albums CONSTANT)
  Q_PROPERTY(vozo::app::PlayPair* buttons READ buttons CONSTANT)

 public:
  explicit ArtistView(QObject* parent = nullptr);
  int state() const { return state_; }
  QString name() const { return name_; }
  QString image() const { return image_; }
  QString counts() const { return counts_; }
  QString err() const { return err_; }
  bool hasTracks() const { return hasTracks_; }
  bool hasAlbums() const { return hasAlbums_; }
  bool albumsView() const { return !hasTracks_ || (hasAlbums_ && tab_ == 1); }
  int tab() const { return tab_; }
  void setTab(int tab);
  bool canFollow() const { return canFollow_; }
  bool followed() const { return followed_; }
  kit::TrackListModel* tracks() { return &model_; }
  AlbumRows* albums() { return &rows_; }
  PlayPair* buttons() { return &buttons_; }

  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleFollow();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  std::string id_;
  int state_ = 1, tab_ = 0;
  QString name_, image_, counts_, err_;
  bool hasTracks_ = false, hasAlbums_ = false, canFollow_ = false, followed_ = false;
  kit::TrackListModel model_;
  AlbumRows rows_;
  PlayPair buttons_;
};

// The saved-albums page of the current library.
class SavedAlbumsView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool more READ more NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(vozo::app::browse::AlbumRows* albums READ albums CONSTANT)

 public:
  explicit SavedAlbumsView(QObject* parent = nullptr);
  bool loaded() const { return loaded_; }
  bool loading() const { return loading_; }
  bool more() const { return more_; }
  QString err() const { return err_; }
  AlbumRows* albums() { return &rows_; }
  // The next page, asked by the foot near the end and by Retry.
  Q_INVOKABLE void loadMore();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  bool loaded_ = false, loading_ = false, more_ = false;
  QString err_;
  AlbumRows rows_;
};

}  // namespace vozo::app::browse

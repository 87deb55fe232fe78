// The rows of a song list for a ListView: one row per entry of a shared
// track list, read in place (no copy, no object per row). Rows are keyed by
// their index, so the same song twice gives two rows; the rows of the
// loaded song follow the player mirror through dataChanged on those rows
// alone.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "app/kit/small_pieces.h"
#include "music/music.h"

namespace vozo::app::kit {

using trackList = std::shared_ptr<const std::vector<music::Track>>;

// The list padding: left, right, top and bottom.
struct listPadding {
  double left = 0, right = 0, top = 0, bottom = 0;
};
listPadding trackListPadding(bool glass, double width, double top, double bottom);
// Whether the album column fits at window width w.
bool albumColumn(double width, bool glass, bool albumPage);

class TrackListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // Whether any library exists: without one the like cell and album link go.
  Q_PROPERTY(bool libraries READ libraries NOTIFY countChanged)
  // The id of the playlist whose page shows the list, for the rows' song
  // menus; empty on every other page.
  Q_PROPERTY(QString playlist READ playlist WRITE setPlaylist NOTIFY playlistChanged)

 public:
  enum role {
    IdRole = Qt::UserRole + 1,
    NameRole,
    ArtistsRole,
    AlbumRole,
    AlbumIdRole,
    CoverRole,
    DurationRole,
    UnavailableRole,
    CurrentRole,
    LikedRole,
    CanLikeRole,
    LikeSignedOutRole,
    ArtistLinksRole,
    AlbumLinkRole,
  };

  explicit TrackListModel(QObject* parent = nullptr);

  // Shows that list; the model keeps a share of it.
  void setTracks(trackList tracks);
  const trackList& tracks() const { return tracks_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }
  bool libraries() const;

  // Plays the whole list from row i. Unavailable rows do nothing; an index
  // outside the list is logged and ignored.
  Q_INVOKABLE void play(int i);
  // The heart of row i: its state is wanted; its click.
  Q_INVOKABLE void wantLike(int i);
  Q_INVOKABLE void toggleLike(int i);
  // Row i's song menu (see TrackHost::songMenu); empty outside the list.
  Q_INVOKABLE QVariantList menu(int i) const;
  Q_INVOKABLE void pickMenu(int act);

  QString playlist() const { return playlist_; }
  void setPlaylist(const QString& id);
  // A link piece of row i's artists, and row i's album, were clicked.
  Q_INVOKABLE void openLink(int i, const QVariantMap& span);
  Q_INVOKABLE void openAlbum(int i);

 Q_SIGNALS:
  void countChanged();
  void playlistChanged();

 private:
  void follow();

  trackList tracks_;
  std::vector<int> current_;  // rows of the loaded song
  QString playlist_;
};

// The 16×14 level bars of the row now playing, on one smoothing state
// shared by every bars element. Frames at 24 a second while the levels are
// live or still settling; none under reduced motion, and none while hidden
// (a row kept in a closed drawer or a page left behind).
class NowPlayingBars : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

 public:
  explicit NowPlayingBars(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  bool animating() const { return frames_.isActive(); }
  // The state every bars element shares.
  static barState& rowBars();

 Q_SIGNALS:
  void animatingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  QTimer frames_;
};

}  // namespace vozo::app::kit

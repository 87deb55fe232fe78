/*
 * Feeds a song list to its views and draws the animated level bars. The model keeps in current_
 * the rows that match the host's loaded song; both setTracks() and the host's trackChanged lead to
 * follow(), which works them out again. Likes, links and menus are not stored but asked of
 * TrackHost on each read, so the host's signals merely tell views to read again. Model and bars
 * connect to the host in their constructors, so it must be set before they are made for its
 * signals to reach them. In NowPlayingBars each paint decides whether the frame timer goes on.
 */
#include "app/kit/track_list_model.h"

#include <QPainter>

#include <algorithm>
#include <chrono>

#include "app/kit/kit.h"
#include "app/kit/track_host.h"
#include "music/log.h"

namespace vozo::app::kit {

listPadding trackListPadding(bool glass, double width, double top, double bottom) {
  double side = 0;
  // Glass centres a column of 84 % of the width, at most 920: a width of 1000 leaves 80 on each
  // side, 1200 leaves 140. Without glass each side takes 11 %, so 1000 leaves 110. An unknown
  // width of 0 falls through to the 12-pixel minimum below.
  if (width > 0) side = glass ? std::max((width - std::min(0.84 * width, 920.0)) / 2, 0.0) : 22 * width / 200;
  // The rows carry their own 12-pixel inner padding.
  double edge = std::max(side - 12, 12.0);
  // Under glass the top is fixed and the caller's top is ignored.
  return {edge, edge, glass ? 32.0 : top + 12, bottom + 32};
}

bool albumColumn(double width, bool glass, bool albumPage) {
  if (albumPage) return false;
  // 0.78 is what the 11 % sides of trackListPadding() leave for the rows, so the two must change
  // together. The column appears above a width of about 897, or about 833 under glass.
  if (!glass) return 0.78 * width > 700;
  return width > 0 && std::min(0.84 * width, 920.0) > 700;
}

TrackListModel::TrackListModel(QObject* parent) : QAbstractListModel(parent) {
  if (TrackHost* host = TrackHost::get()) {
    connect(host, &TrackHost::trackChanged, this, &TrackListModel::follow);
    auto hearts = [this] {
      // An empty list has no valid first or last index to report, hence the check.
      if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {LikedRole, CanLikeRole, LikeSignedOutRole});
    };
    // Hearts follow the set of libraries both ways: one that could not
    // like its song shows once a library that can arrives.
    connect(host, &TrackHost::librariesChanged, this, &TrackListModel::countChanged);
    connect(host, &TrackHost::librariesChanged, this, hearts);
    connect(host, &TrackHost::likesChanged, this, hearts);
    // Which names are links follows the libraries enabled.
    connect(host, &TrackHost::librariesChanged, this, [this] {
      if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {ArtistLinksRole, AlbumLinkRole});
    });
  }
}

namespace {

// True only when longer has more songs and begins with all of shorter's, matched by ID and source
// together. A, B followed by A, B, C extends; an equally long list does not, and so resets the
// model.
bool extends(const std::vector<music::Track>& longer, const std::vector<music::Track>& shorter) {
  if (longer.size() <= shorter.size()) return false;
  for (size_t i = 0; i < shorter.size(); ++i) {
    if (longer[i].ID != shorter[i].ID || longer[i].Source != shorter[i].Source) return false;
  }
  return true;
}

}  // namespace

// A list that extends the one shown (the same songs first, then more) adds
// its new rows and leaves the old rows and the view's place alone; any
// other list starts the model over.
void TrackListModel::setTracks(trackList tracks) {
  if (tracks_ && tracks && !tracks_->empty() && extends(*tracks, *tracks_)) {
    // The last row is inclusive: growing from 50 songs to 80 inserts rows 50 to 79. The list must
    // be swapped between begin and end, because rowCount() reads tracks_.
    beginInsertRows({}, static_cast<int>(tracks_->size()), static_cast<int>(tracks->size()) - 1);
    tracks_ = std::move(tracks);
    endInsertRows();
    follow();
    Q_EMIT countChanged();
    return;
  }
  beginResetModel();
  tracks_ = std::move(tracks);
  // The old row numbers mean nothing in the new list. Clearing them before the reset ends keeps
  // views from reading a stale current row; follow() then announces the new ones.
  current_.clear();
  endResetModel();
  follow();
  Q_EMIT countChanged();
}

int TrackListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !tracks_) return 0;
  return static_cast<int>(tracks_->size());
}

bool TrackListModel::libraries() const {
  TrackHost* host = TrackHost::get();
  return host != nullptr && host->libraries();
}

QVariant TrackListModel::data(const QModelIndex& index, int role) const {
  // rowCount() is 0 while there is no list, so this check also guards the dereference below.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const music::Track& t = (*tracks_)[index.row()];
  switch (role) {
    case IdRole:
      return QString::fromStdString(t.ID);
    case Qt::DisplayRole:
    case NameRole:
      return QString::fromStdString(t.Name);
    case ArtistsRole:
      return QString::fromStdString(t.ArtistNames());
    case AlbumRole:
      return QString::fromStdString(t.Album.Name);
    case AlbumIdRole:
      return QString::fromStdString(t.Album.ID);
    case CoverRole:
      return QString::fromStdString(t.Album.ImageURL);
    case DurationRole:
      return QString::fromStdString(clock(std::chrono::milliseconds(t.Duration)));
    case UnavailableRole:
      return t.Unavailable;
    case CurrentRole:
      // The search needs current_ in ascending order, which follow() ensures by scanning from the
      // first row.
      return std::binary_search(current_.begin(), current_.end(), index.row());
    case LikedRole: {
      TrackHost* host = TrackHost::get();
      return host != nullptr && host->liked(t);
    }
    case CanLikeRole: {
      TrackHost* host = TrackHost::get();
      return host != nullptr && host->canLike(t);
    }
    case LikeSignedOutRole: {
      TrackHost* host = TrackHost::get();
      return host != nullptr && host->likeSignedOut(t);
    }
    case ArtistLinksRole: {
      TrackHost* host = TrackHost::get();
      return host != nullptr ? host->artistLinks(t) : QVariantList();
    }
    case AlbumLinkRole: {
      TrackHost* host = TrackHost::get();
      return host != nullptr && host->albumLink(t);
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> TrackListModel::roleNames() const {
  return {{IdRole, "trackId"},       {NameRole, "name"},         {ArtistsRole, "artists"},
          {AlbumRole, "album"},      {AlbumIdRole, "albumId"},   {CoverRole, "cover"},
          {DurationRole, "duration"}, {UnavailableRole, "unavailable"}, {CurrentRole, "current"},
          {LikedRole, "liked"},      {CanLikeRole, "canLike"},  {LikeSignedOutRole, "likeSignedOut"},
          {ArtistLinksRole, "artistLinks"}, {AlbumLinkRole, "albumLink"}};
}

// Only the rows that stop or start being the loaded song are told, so a
// track change costs two row updates however long the list.
void TrackListModel::follow() {
  // A song listed twice gives two rows. Without a host, a list or a loaded song this stays empty,
  // which unmarks the rows marked before.
  std::vector<int> now;
  TrackHost* host = TrackHost::get();
  if (host != nullptr && tracks_ && host->current()) {
    const music::Track& cur = *host->current();
    for (size_t i = 0; i < tracks_->size(); ++i) {
      const music::Track& t = (*tracks_)[i];
      if (t.ID == cur.ID && t.Source == cur.Source) now.push_back(static_cast<int>(i));
    }
  }
  std::vector<int> touched;
  // Keeps rows found in just one of the two sorted lists: going from row 3 to row 7 touches both,
  // while an unchanged set touches none.
  std::set_symmetric_difference(current_.begin(), current_.end(), now.begin(), now.end(),
                                std::back_inserter(touched));
  // Stored before the signals go out, since a view may call data() while handling them.
  current_ = std::move(now);
  for (int row : touched) Q_EMIT dataChanged(index(row), index(row), {CurrentRole});
}

void TrackListModel::play(int i) {
  // A row outside the list is logged and dropped, while an unavailable song is passed over
  // silently; the host is thus handed only a row it can accept.
  if (!tracks_ || i < 0 || i >= rowCount()) {
    log::Printf("track list: no row %d in a list of %d", i, rowCount());
    return;
  }
  if ((*tracks_)[i].Unavailable) return;
  if (TrackHost* host = TrackHost::get()) host->play(*tracks_, i);
}

void TrackListModel::wantLike(int i) {
  TrackHost* host = TrackHost::get();
  // Without a host or a matching row the call does nothing, as in the other per-row acts below.
  if (host != nullptr && tracks_ && i >= 0 && i < rowCount()) host->wantLike((*tracks_)[i]);
}

void TrackListModel::toggleLike(int i) {
  TrackHost* host = TrackHost::get();
  if (host != nullptr && tracks_ && i >= 0 && i < rowCount()) host->toggleLike((*tracks_)[i]);
}

QVariantList TrackListModel::menu(int i) const {
  TrackHost* host = TrackHost::get();
  if (host == nullptr || !tracks_ || i < 0 || i >= rowCount()) return {};
  return host->songMenu((*tracks_)[i], playlist_.toStdString());
}

void TrackListModel::pickMenu(int act) {
  if (TrackHost* host = TrackHost::get()) host->pickSongMenu(act);
}

void TrackListModel::setPlaylist(const QString& id) {
  // Setting the same id again stays silent, so bindings are not evaluated for nothing.
  if (id == playlist_) return;
  playlist_ = id;
  Q_EMIT playlistChanged();
}

void TrackListModel::openLink(int i, const QVariantMap& span) {
  TrackHost* host = TrackHost::get();
  if (host != nullptr && tracks_ && i >= 0 && i < rowCount()) host->openLink((*tracks_)[i], span);
}

void TrackListModel::openAlbum(int i) {
  TrackHost* host = TrackHost::get();
  // The link is asked for again at the click, as the answer can change with the libraries.
  if (host != nullptr && tracks_ && i >= 0 && i < rowCount() && host->albumLink((*tracks_)[i])) host->openAlbum((*tracks_)[i]);
}

QVariantMap Kit::trackListPadding(bool glass, double width, double top, double bottom) const {
  // The kit:: prefix picks the free function; the bare name would find this member. In
  // albumColumn() below it would call itself without end.
  listPadding p = kit::trackListPadding(glass, width, top, bottom);
  return {{"left", p.left}, {"right", p.right}, {"top", p.top}, {"bottom", p.bottom}};
}

bool Kit::albumColumn(double width, bool glass, bool albumPage) const {
  return kit::albumColumn(width, glass, albumPage);
}

NowPlayingBars::NowPlayingBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setImplicitSize(16, 14);
  setAntialiasing(true);
  // Integer division makes this 41 ms, a little over 24 frames a second.
  frames_.setInterval(1000 / 24);
  connect(&frames_, &QTimer::timeout, this, [this] {
    // Only painting stops the timer, and a hidden item is not painted: it
    // would ask the window for frames for nothing until shown again.
    if (isVisible()) {
      update();
      return;
    }
    frames_.stop();
    Q_EMIT animatingChanged();
  });
  connect(Kit::instance()->pal(), &Pal::changed, this, [this] { update(); });
  // Once the bars rest no timer runs, so this repaint is what sets them moving again when playing
  // starts.
  if (TrackHost* host = TrackHost::get()) connect(host, &TrackHost::playingChanged, this, [this] { update(); });
}

void NowPlayingBars::itemChange(ItemChange change, const ItemChangeData& data) {
  // The timer stops while the item is hidden; one repaint on showing lets paint() start it again
  // if needed.
  if (change == ItemVisibleHasChanged && data.boolValue) update();
  QQuickPaintedItem::itemChange(change, data);
}

barState& NowPlayingBars::rowBars() {
  // One state serves every item, so bars that appear in another row carry on from the present
  // heights.
  static barState shared;
  return shared;
}

void NowPlayingBars::paint(QPainter* painter) {
  std::array<float, 24> levels{};
  bool live = false;
  if (TrackHost* host = TrackHost::get()) {
    auto [bands, on] = host->levels();
    // Bands beyond 24 are dropped and absent ones stay at zero.
    std::copy_n(bands.begin(), std::min(levels.size(), bands.size()), levels.begin());
    live = on;
  }
  barState& bars = rowBars();
  bars.step(std::chrono::steady_clock::now(), live, levels);
  drawBars(*painter, bars, 4, 0, 0, width(), height(), 2.5, Kit::instance()->pal()->text());
  float mean = 0;
  for (float h : bars.h) mean += h;
  mean /= bars.h.size();
  // After the levels stop being live, frames go on until the mean height is down to 0.01, so the
  // bars can sink instead of freezing. Reduced motion keeps the timer off altogether.
  bool more = (live || mean > 0.01f) && !Kit::instance()->reduceMotion();
  // Painting may run on the render thread; the timer lives on the item's.
  QMetaObject::invokeMethod(this, [this, more] {
    // Runs at once when painting is on the item's own thread, else queued to it. Leaving early
    // when nothing changes means animatingChanged is sent only on a real start or stop.
    if (more == frames_.isActive()) return;
    if (more) frames_.start();
    else frames_.stop();
    Q_EMIT animatingChanged();
  }, Qt::AutoConnection);
}

}  // namespace vozo::app::kit

#include "moc_track_list_model.cpp"

/*
 * Presents the player's play order as list rows. The model stores only queue indices and the play
 * position; track details are read from the player's queue whenever data() is asked. Player
 * signals lead to updateOrder, which turns the difference between old and new order into the
 * smallest row change it knows, and to updateAt, which follows the playing position. A click goes
 * back to the player through play(), and the rows change only when the player signals.
 */
#include "app/views/nowplaying/np_queue.h"

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library_pages.h"
#include "app/core/now_playing.h"
#include "player/player.h"

namespace vozo::app {

NpQueueModel::NpQueueModel(QObject* parent) : QAbstractListModel(parent), app_(App::instance()) {
  if (!app_) return;
  PlayerState* ps = app_->ps();
  connect(ps, &PlayerState::queueChanged, this, [this] {
    // The order goes first, so that listeners woken by atChanged look up currentQ in the new rows.
    updateOrder();
    updateAt();
  });
  connect(ps, &PlayerState::trackChanged, this, &NpQueueModel::updateAt);
  updateOrder();
  updateAt();
}

int NpQueueModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QHash<int, QByteArray> NpQueueModel::roleNames() const {
  return {{QRole, "q"},          {ValidRole, "valid"},      {NameRole, "name"},
          {ArtistsRole, "artists"}, {ImageRole, "image"}, {DurationRole, "durationMs"},
          {UnavailableRole, "unavailable"}, {LinksRole, "links"}};
}

QVariant NpQueueModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int64_t q = order_[index.row()];
  if (role == QRole) return static_cast<int>(q);
  const auto& pl = app_ ? app_->pl() : nullptr;
  // The stored order can be older than the queue, so each index is checked again before use. A row
  // that no longer fits reports valid as false and otherwise reads from an empty track.
  const bool valid = pl && q >= 0 && q < static_cast<int64_t>(pl->Queue().size());
  if (role == ValidRole) return valid;
  static const music::Track none;
  const music::Track& t = valid ? pl->Queue()[q] : none;
  switch (role) {
    case NameRole:
      return QString::fromStdString(t.Name);
    case ArtistsRole: {
      QStringList names;
      for (const auto& a : t.Artists) names << QString::fromStdString(a.Name);
      return names.join(", ");
    }
    case ImageRole:
      return QString::fromStdString(t.Album.ImageURL);
    case DurationRole:
      return static_cast<double>(t.Duration);
    case UnavailableRole:
      return t.Unavailable;
    case LinksRole:
      return spanList(artistLinks(App::instance() ? App::instance()->sources()->trackLib(t) : nullptr, t, false));
    default:
      return {};
  }
}

int NpQueueModel::currentQ() const {
  if (at_ < 0 || at_ >= static_cast<int>(order_.size())) return -1;
  return static_cast<int>(order_[at_]);
}

int NpQueueModel::queueAt() const { return app_ ? app_->nowPlaying()->queueAt() : -1; }

void NpQueueModel::setQueueAt(int at) {
  if (app_) app_->nowPlaying()->setQueueAt(at);
}

// app_ needs no check here, since the constructor returns before connecting anything when it is
// null. From rows 3, 1, 2, the order 3, 1, 2, 5 inserts row 3, the order 3, 1 removes row 2, and
// 3, 2, 1 resets the model, which costs the view its scroll position.
void NpQueueModel::updateOrder() {
  const auto& pl = app_->pl();
  std::vector<int64_t> next = pl ? pl->PlayOrder().first : std::vector<int64_t>{};
  if (next == order_) {
    // The same rows; their tracks may still have been replaced.
    if (!order_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    return;
  }
  const size_t common = std::min(next.size(), order_.size());
  // Only the shared length is compared, so an empty side counts as a prefix: a first queue is
  // inserted from row 0 and an emptied one is removed row by row, without a reset.
  const bool prefix = std::equal(next.begin(), next.begin() + common, order_.begin());
  if (prefix && next.size() > order_.size()) {
    // A station's feed grows the queue at its end.
    beginInsertRows({}, rowCount(), static_cast<int>(next.size()) - 1);
    order_ = std::move(next);
    endInsertRows();
  } else if (prefix) {
    // Leaving a station keeps the played part.
    beginRemoveRows({}, static_cast<int>(next.size()), rowCount() - 1);
    order_ = std::move(next);
    endRemoveRows();
  } else {
    beginResetModel();
    order_ = std::move(next);
    endResetModel();
  }
  // Kept rows may show replaced tracks here too. After a reset this is not needed, as views read
  // everything again.
  if (!order_.empty() && prefix) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
  Q_EMIT countChanged();
}

void NpQueueModel::updateAt() {
  const auto& pl = app_->pl();
  // The player may still hold a position when no track is loaded, so hasTrack decides whether
  // there is a playing row.
  const int at = pl && app_->ps()->hasTrack() ? static_cast<int>(pl->PlayOrder().second) : -1;
  if (at == at_) return;
  at_ = at;
  Q_EMIT atChanged();
}

void NpQueueModel::play(int q) {
  const auto& pl = app_ ? app_->pl() : nullptr;
  if (!pl || q < 0 || q >= static_cast<int>(pl->Queue().size())) return;
  if (q == currentQ() || pl->Queue()[q].Unavailable) return;
  pl->Jump(q);
}

}  // namespace vozo::app

#include "moc_np_queue.cpp"

/*
 * Turns the held list into a new one by key and reports each step to the views as it happens.
 * set() first drops repeated keys, then removes the rows that go, then walks the new order to
 * move, insert or update. From [a, b, c, d] to [c, a, e] it removes d and b, moves c to the front
 * and inserts e.
 */
#include "app/kit/keyed_list.h"

#include <algorithm>
#include <set>

namespace vozo::app::kit {

namespace {
enum role { itemRole = Qt::UserRole + 1, keyRole };
}

KeyedList::KeyedList(QObject* parent) : QAbstractListModel(parent) {}

// A list has no children, so a valid parent has no rows.
int KeyedList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant KeyedList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const entry& e = entries_[static_cast<size_t>(index.row())];
  if (role == itemRole) return e.item;
  if (role == keyRole) return e.key;
  return {};
}

QHash<int, QByteArray> KeyedList::roleNames() const { return {{itemRole, "item"}, {keyRole, "key"}}; }

void KeyedList::set(std::vector<entry> next) {
  {
    std::set<QString> seen;
    // insert() reports false for a key seen before, and that record is dropped.
    std::erase_if(next, [&](const entry& e) { return !seen.insert(e.key).second; });
  }
  const int before = count();
  std::set<QString> wanted;
  for (const entry& e : next) wanted.insert(e.key);

  // Drop what goes, from the back so the rows ahead keep their places.
  for (int i = count() - 1; i >= 0;) {
    if (wanted.count(entries_[static_cast<size_t>(i)].key)) {
      --i;
      continue;
    }
    // Neighbouring rows that go are gathered into one range, so the views hear of one removal
    // instead of several.
    int first = i;
    while (first > 0 && !wanted.count(entries_[static_cast<size_t>(first - 1)].key)) --first;
    // The model's range includes row i, while erase() stops before its end, hence the + 1 below.
    beginRemoveRows({}, first, i);
    entries_.erase(entries_.begin() + first, entries_.begin() + i + 1);
    endRemoveRows();
    i = first - 1;
  }

  // Then walk the new order: what is in place stays, what is further down
  // moves up, what is new comes in.
  for (int i = 0; i < static_cast<int>(next.size()); ++i) {
    entry& want = next[static_cast<size_t>(i)];
    // Rows before i already match the new order, so the search starts at i. Every row left has a
    // wanted key, so nothing is left over at the end.
    const auto at = std::find_if(entries_.begin() + i, entries_.end(),
                                 [&](const entry& e) { return e.key == want.key; });
    if (at == entries_.end()) {
      beginInsertRows({}, i, i);
      entries_.insert(entries_.begin() + i, std::move(want));
      endInsertRows();
      continue;
    }
    const int from = static_cast<int>(at - entries_.begin());
    if (from != i) {
      // The row moves up, so i is the row it lands before and needs no correction for the gap it
      // leaves.
      beginMoveRows({}, from, from, {}, i);
      entry moved = std::move(*at);
      entries_.erase(at);
      entries_.insert(entries_.begin() + i, std::move(moved));
      endMoveRows();
    }
    entry& have = entries_[static_cast<size_t>(i)];
    // Only a record whose content differs is announced, so delegates of unchanged rows do not
    // refresh.
    if (have.item != want.item) {
      have.item = std::move(want.item);
      const QModelIndex changed = index(i);
      Q_EMIT dataChanged(changed, changed, {itemRole});
    }
  }
  // Compared over the whole change: replacing one record by another does not notify.
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace vozo::app::kit

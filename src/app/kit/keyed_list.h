// A list model of plain records, each named by a key, that takes a new list
// as the fewest removals, moves, inserts and changes from the list it holds.
// A view over it keeps the delegates of the records that stay: a list that
// narrows as the user types rebuilds nothing that still shows.
//
// Roles: "item" (the record as a map) and "key". UI thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vozo::app::kit {

class KeyedList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made in C++")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  struct entry {
    QString key;
    QVariantMap item;
    friend bool operator==(const entry&, const entry&) = default;
  };

  explicit KeyedList(QObject* parent = nullptr);

  // Takes next as the list. Keys are unique within it; a repeated key keeps
  // its first record.
  void set(std::vector<entry> next);
  const std::vector<entry>& entries() const { return entries_; }
  int count() const { return static_cast<int>(entries_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<entry> entries_;
};

}  // namespace vozo::app::kit

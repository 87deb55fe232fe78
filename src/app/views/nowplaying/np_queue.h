// The up-next pane's list: the player's play order as rows of queue
// indices, kept while a new copy equals the old one element by element (so
// the list keeps its rows and scroll), grown or cut in place when one is a
// prefix of the other, and the play position the rows highlight by. UI
// thread only.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace vozo::app {

class App;

class NpQueueModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The position in the play order of the playing track; -1 for none.
  Q_PROPERTY(int at READ at NOTIFY atChanged)
  // The queue index at that position; -1 for none.
  Q_PROPERTY(int currentQ READ currentQ NOTIFY atChanged)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
  // The record's last scroll position; -1 jumps rather than glides.
  Q_PROPERTY(int queueAt READ queueAt WRITE setQueueAt)

 public:
  enum Role { QRole = Qt::UserRole + 1, ValidRole, NameRole, ArtistsRole, ImageRole, DurationRole, UnavailableRole, LinksRole };

  explicit NpQueueModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int at() const { return at_; }
  int currentQ() const;
  int queueAt() const;
  void setQueueAt(int at);
  const std::vector<int64_t>& order() const { return order_; }

  // A click on the row of queue index q: plays it from the start, unless it
  // is the playing row, unavailable, or no longer in the order.
  Q_INVOKABLE void play(int q);

 Q_SIGNALS:
  void atChanged();
  void countChanged();

 private:
  void updateOrder();
  void updateAt();

  App* app_ = nullptr;
  std::vector<int64_t> order_;
  int at_ = -1;
};

}  // namespace vozo::app

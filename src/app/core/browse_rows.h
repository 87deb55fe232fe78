// The rows of one drawing of a home feed or browse page, for the list that
// scrolls it: the items of browseItems, made once when the model is given
// its page, each row's data read from the shared page when the list asks.
// The songs of a section are one shared list (no copy per row); the grid
// and the feature card play at most the section's first six.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/browse_layout.h"
#include "app/kit/track_list_model.h"

namespace vozo::app {

class Library;

class BrowseRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the pages hand theirs out")
  // The page's id; empty on the home feed.
  Q_PROPERTY(QString pageId READ pageId NOTIFY pageChanged)
  Q_PROPERTY(bool home READ home NOTIFY pageChanged)
  Q_PROPERTY(int count READ count NOTIFY pageChanged)

 public:
  enum Roles {
    HeaderRole = Qt::UserRole + 1,
    KindRole,
    SectionRole,
    FromRole,
    ToRole,
    FeatureNextRole,
    TitleRole,
    MoreRole,
    EmptyRole,
    TracksRole,
    TrackRole,
    CardsRole,
    LeftRole,
    RightRole,
    ItemsRole,
  };

  explicit BrowseRowModel(QObject* parent = nullptr);

  // Lays out the page anew; lib says what its cards may offer.
  void setPage(std::shared_ptr<const music::Browse> page, const std::string& pageId, const Library* lib);
  const std::vector<browseListItem>& items() const { return items_; }
  const std::shared_ptr<const music::Browse>& page() const { return page_; }

  QString pageId() const { return QString::fromStdString(pageId_); }
  bool home() const { return pageId_.empty(); }
  int count() const { return static_cast<int>(items_.size()); }
  // The songs of a section as the rows play them: all of them, or (grid)
  // the first six.
  kit::TrackListModel* sectionTracks(int section, bool grid) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void pageChanged();

 private:
  QVariantMap column(int section) const;
  QVariantList cards(const browseRow& row) const;

  std::shared_ptr<const music::Browse> page_;
  std::string pageId_;
  bool canAlbum_ = false;
  std::vector<browseListItem> items_;
  // Per section: the whole list, and the first six for the grid.
  std::vector<std::unique_ptr<kit::TrackListModel>> whole_, grid_;
  // Per section: the model row of its first track row (browse pages).
  std::vector<int> firstTrackRow_;
};

}  // namespace vozo::app

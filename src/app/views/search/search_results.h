// The search page's view of the shown search route: the cached entry of the
// current library, its kind tabs, the found songs as a song list and the
// other kinds as card lists. Follows the route and the library's pageRev.
// UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "app/kit/track_list_model.h"
#include "app/core/library.h"

namespace vozo::app {

// One row of the kinds table: the route's kind, its label and the
// capability it needs (none for songs).
struct searchKind {
  const char* kind;
  const char* label;
  const char* cap;
};
const std::vector<searchKind>& searchKinds();
// The kinds a library can search, in the table's order; only songs without
// a library.
std::vector<searchKind> searchKindsOf(const Library* lib);

class SearchResults : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool exists READ exists NOTIFY changed)
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString overline READ overline NOTIFY changed)
  Q_PROPERTY(QStringList kinds READ kinds NOTIFY changed)
  Q_PROPERTY(int kindIndex READ kindIndex NOTIFY changed)
  Q_PROPERTY(bool firstLoading READ firstLoading NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool more READ more NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)
  Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)

 public:
  explicit SearchResults(QObject* parent = nullptr);

  bool exists() const { return data_ != nullptr; }
  QString kind() const { return QString::fromStdString(route_.kind); }
  QString title() const;
  QString overline() const;
  QStringList kinds() const;
  int kindIndex() const;
  bool firstLoading() const { return data_ && data_->page.loading && !data_->page.loaded; }
  bool loading() const { return data_ && data_->page.loading; }
  bool more() const { return data_ && data_->page.more; }
  QString err() const { return data_ ? QString::fromStdString(data_->page.err) : QString(); }
  bool empty() const { return data_ && data_->page.loaded && data_->res.Len() == 0; }
  kit::TrackListModel* tracks() { return &tracks_; }
  // The found items of the route's kind other than songs: maps of id,
  // name, sub(title), cover and round (artists).
  QVariantList cards() const;

  // The next page, asked by the list foot.
  Q_INVOKABLE void loadMore();
  // Shows the same search in the kind at position i of the tabs, without a
  // history entry.
  Q_INVOKABLE void chooseKind(int i);
  // A card's click: an artist opens only where the library can show one.
  Q_INVOKABLE void openCard(const QString& id);

 Q_SIGNALS:
  void changed();

 private:
  void follow();
  void refresh();

  route route_;
  QPointer<Library> lib_;
  std::shared_ptr<searchData> data_;
  size_t shownTracks_ = 0;
  const searchData* shownData_ = nullptr;
  kit::TrackListModel tracks_;
  QMetaObject::Connection pageWatch_;
};

}  // namespace vozo::app

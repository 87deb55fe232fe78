// What the home page of the current library shows, decided from the
// library record and redone whenever its home, playlists or account change
// or the local library changes: the feed, the greeting with recent songs and
// playlists (or their skeleton), the feed's error with Retry, or the empty
// home with its advice.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/browse_rows.h"
#include "app/kit/track_list_model.h"
#include "app/core/library.h"

namespace vozo::app {

// The home page's choice for one library record.
struct homeChoice {
  enum class Shows { Feed, Scroll, Error, Empty };
  Shows shows = Shows::Empty;
  bool skeleton = false;  // only with Scroll
};
// Decides from the record alone; no record at all is the empty home.
homeChoice decideHome(const Library* lib);

// The empty home's advice: "scanning", "local", "signIn" or "nothing".
std::string emptyHomeState(const Library* lib, bool localScanning);

class HomeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "feed", "scroll", "error" or "empty".
  Q_PROPERTY(QString shows READ shows NOTIFY changed)
  Q_PROPERTY(bool skeleton READ skeleton NOTIFY changed)
  Q_PROPERTY(bool canHome READ canHome NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  // The greeting block: the date line and "Good evening, Ada".
  Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
  Q_PROPERTY(QString hello READ hello NOTIFY changed)
  // At most eight recent songs, played as that list.
  Q_PROPERTY(vozo::app::kit::TrackListModel* recent READ recent CONSTANT)
  Q_PROPERTY(int recentCount READ recentCount NOTIFY changed)
  // Own then saved playlists, as playlist records.
  Q_PROPERTY(QVariantList playlists READ playlists NOTIFY changed)
  // The feed laid out as browse rows; made anew when a new feed lands.
  Q_PROPERTY(vozo::app::BrowseRowModel* rows READ rows CONSTANT)
  // The empty home: its state, whether the local library has folders,
  // whether the source can search, the source's name.
  Q_PROPERTY(QString emptyState READ emptyState NOTIFY changed)
  Q_PROPERTY(bool hasFolders READ hasFolders NOTIFY changed)
  Q_PROPERTY(bool canSearch READ canSearch NOTIFY changed)
  Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)

 public:
  explicit HomeModel(QObject* parent = nullptr);

  QString shows() const { return shows_; }
  bool skeleton() const { return choice_.skeleton; }
  bool canHome() const { return lib_ && lib_->can("home"); }
  QString error() const { return lib_ ? QString::fromStdString(lib_->homeErr) : QString(); }
  QString dateLine() const { return dateLine_; }
  QString hello() const;
  kit::TrackListModel* recent() { return &recent_; }
  int recentCount() const { return recent_.count(); }
  QVariantList playlists() const { return playlists_; }
  BrowseRowModel* rows() { return &rows_; }
  QString emptyState() const { return emptyState_; }
  bool hasFolders() const { return hasFolders_; }
  bool canSearch() const { return lib_ && lib_->can("search"); }
  QString sourceName() const { return lib_ ? lib_->qname() : QString(); }

  // Asks the library's home feed again.
  Q_INVOKABLE void retry();
  // Asks for music folders for the local library.
  Q_INVOKABLE void addMusicFolder();
  // Opens the plug-ins page.
  Q_INVOKABLE void openPlugins();
  // Asks the source to sign in.
  Q_INVOKABLE void signIn();

 Q_SIGNALS:
  void changed();

 private:
  void follow();
  void refresh();

  QPointer<Library> lib_;
  QDateTime now_;
  homeChoice choice_;
  QString shows_;
  QString dateLine_;
  kit::TrackListModel recent_;
  QVariantList playlists_;
  BrowseRowModel rows_;
  QString emptyState_;
  bool hasFolders_ = false;
  std::vector<QMetaObject::Connection> ties_;
};

}  // namespace vozo::app

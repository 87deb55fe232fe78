// What the peek drawer's body shows for one target at a time, following
// that library's pageRev: the drawer keeps one body and gives it each new
// key (source, kind, id) with `show`, so that opening builds nothing. It
// reads the artist and album caches the library pages fill; its song list
// and album cards are replaced only when their contents change, so a
// pageRev that changes nothing they show keeps their scroll.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "app/core/play_pair.h"
#include "app/kit/track_list_model.h"
#include "music/music.h"

namespace vozo::app {
class Library;
}

namespace vozo::app::browse {

// The drawer's year of a release text: its first four bytes cut back to a
// whole character; a text shorter than four bytes whole on a card
// (`whole`), left out in a header.
std::string peekYear(const std::string& released, bool whole);
// The album header's meta line: artists, year, song count.
std::string peekAlbumMeta(const music::AlbumPage& p);
// An album card's second line: the year, else the album's artists.
std::string peekCardSubtitle(const music::Album& a);

class PeekBody : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The target: set before the body completes, or all at once by `show`.
  Q_PROPERTY(QString sourceID READ sourceID WRITE setSourceID NOTIFY keyChanged)
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY keyChanged)
  Q_PROPERTY(QString targetId READ targetId WRITE setTargetId NOTIFY keyChanged)
  // 0 the page, 1 loading, 2 failed, 3 nothing to show: no library at
  // all, or a target of a disabled source that is not cached.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString image READ image NOTIFY changed)
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  Q_PROPERTY(bool canFollow READ canFollow NOTIFY changed)
  Q_PROPERTY(bool following READ following NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool saved READ saved NOTIFY changed)
  // The artist's switch: "tracks" or "albums"; starts at "tracks" with
  // every body.
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)
  Q_PROPERTY(int trackCount READ trackCount NOTIFY changed)
  // The artist's album cards: {id, name, image, subtitle}.
  Q_PROPERTY(QVariantList albums READ albums NOTIFY albumsChanged)

 public:
  explicit PeekBody(QObject* parent = nullptr);

  QString sourceID() const { return sourceID_; }
  void setSourceID(const QString& s);
  QString kind() const { return kind_; }
  void setKind(const QString& k);
  QString targetId() const { return id_; }
  void setTargetId(const QString& id);

  int state() const { return state_; }
  QString err() const { return err_; }
  QString name() const { return name_; }
  QString image() const { return image_; }
  QString meta() const { return meta_; }
  bool canFollow() const { return canFollow_; }
  bool following() const { return following_; }
  bool canSave() const { return canSave_; }
  bool saved() const { return saved_; }
  QString tab() const { return tab_; }
  void setTab(const QString& tab);
  kit::TrackListModel* tracks() { return &model_; }
  int trackCount() const { return model_.count(); }
  QVariantList albums() const { return albums_; }

  // Shows another target, from the start: its songs, on "tracks". The
  // same target again changes nothing.
  Q_INVOKABLE void show(const QString& sourceID, const QString& kind, const QString& id);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleFollow();
  Q_INVOKABLE void toggleSave();
  Q_INVOKABLE void playAll();
  Q_INVOKABLE void shuffleAll();
  // Plays the list from row i, stopping rather than moving on when it
  // cannot start; unavailable rows play nothing.
  Q_INVOKABLE void playRow(int i);
  // Drills into an album card.
  Q_INVOKABLE void drill(int card);
  // Closes the drawer and opens the target as a page.
  Q_INVOKABLE void openAsPage();

  void classBegin() override {}
  // A body made without a target waits for its first `show`.
  void componentComplete() override {
    if (!kind_.isEmpty()) bind();
  }

 Q_SIGNALS:
  void keyChanged();
  void changed();
  void tabChanged();
  void albumsChanged();

 private:
  void bind();
  void refresh();
  void showTracks(const std::vector<music::Track>& tracks);

  QString sourceID_, kind_, id_;
  QPointer<Library> lib_;
  bool bound_ = false;
  int state_ = 1;
  QString err_, name_, image_, meta_;
  bool canFollow_ = false, following_ = false, canSave_ = false, saved_ = false;
  QString tab_ = QStringLiteral("tracks");
  kit::TrackListModel model_;
  PlayPair buttons_;
  QVariantList albums_;
};

}  // namespace vozo::app::browse

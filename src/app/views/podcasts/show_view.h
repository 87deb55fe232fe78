// What the show page shows of the show on the route: its state, hero
// texts, subscribe flag and episode rows, following the library's page
// revision. The rows grow page by page without the list being rebuilt.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "app/kit/track_list_model.h"
#include "music/music.h"

namespace vozo::app {
class Library;
}

namespace vozo::app::podcasts {

class ShowView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the show, 1 its first page on the way, 2 failed.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString image READ image NOTIFY changed)
  // The publisher (a link to its page when it has one) and the count.
  Q_PROPERTY(QVariantList meta READ meta NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(bool canSubscribe READ canSubscribe NOTIFY changed)
  Q_PROPERTY(bool subscribed READ subscribed NOTIFY changed)
  // Loaded without a single episode.
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool more READ more NOTIFY changed)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* episodes READ episodes CONSTANT)

 public:
  explicit ShowView(QObject* parent = nullptr);

  int state() const { return state_; }
  QString name() const { return QString::fromStdString(show_.Name); }
  QString image() const { return QString::fromStdString(show_.ImageURL); }
  QVariantList meta() const;
  QString description() const;
  bool canSubscribe() const;
  bool subscribed() const { return show_.Subscribed; }
  bool empty() const { return empty_; }
  bool loading() const { return loading_; }
  bool more() const { return more_; }
  QString err() const { return QString::fromStdString(err_); }
  kit::TrackListModel* episodes() { return &model_; }

  // Episode i's release text, as the source sent it.
  Q_INVOKABLE QString publishedAt(int i) const;
  Q_INVOKABLE void retry();
  Q_INVOKABLE void loadMore();
  // The Play pill: from the first episode, skipping failing ones.
  Q_INVOKABLE void play();
  // A row's click: from that episode, stopping at one that fails.
  Q_INVOKABLE void playRow(int index);
  Q_INVOKABLE void toggleSubscribe();
  Q_INVOKABLE void openLink(const QVariantMap& span);

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  std::string id_;
  int state_ = 1;
  music::Show show_;
  std::string err_;
  bool empty_ = false, loading_ = false, more_ = false;
  kit::TrackListModel model_;
};

}  // namespace vozo::app::podcasts

// The song cache as the settings window shows it: the space it uses and
// its controls (apply the size limit, measure, clear). The operations run
// on worker tasks and post what they measured; without a song cache they do
// nothing. Owned by the App, reached from QML as `App.songCache`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vozo::player {
class Cache;
}

namespace vozo::app {

class SongCacheUse : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The bytes the cache holds; below 0 until measured.
  Q_PROPERTY(qint64 used READ used NOTIFY usedChanged)
  Q_PROPERTY(QString usage READ usage NOTIFY usedChanged)

 public:
  // What the controls need of the application.
  struct hooks {
    // The player's song cache; none without one.
    std::function<std::shared_ptr<player::Cache>()> cache;
    // The size limit the settings ask for, in mebibytes.
    std::function<int64_t()> limitMB;
    std::function<void(std::function<void()>)> runWorker;
    std::function<void(std::function<void()>)> post;
  };

  SongCacheUse(hooks h, QObject* parent) : QObject(parent), h_(std::move(h)) {}

  qint64 used() const { return used_; }
  QString usage() const;
  void setUsed(qint64 bytes);
  Q_INVOKABLE void applyLimit();
  Q_INVOKABLE void measure();
  Q_INVOKABLE void clear();

 Q_SIGNALS:
  void usedChanged();

 private:
  // Adds up the cache on the calling worker and posts the sum.
  void measureInto(player::Cache& cache);

  hooks h_;
  qint64 used_ = -1;
};

}  // namespace vozo::app

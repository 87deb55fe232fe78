// The now-playing view's memos: the artwork at 600 px with its blurred
// backdrop, the sticky artwork kept in the record while the next one loads,
// the tint and its lighter ink; and the watch that keeps the chosen pane in
// step with the track. Made each time the layer mounts. UI thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>

namespace vozo::app {

class App;
struct Artwork;

class NpViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The album image address of the loaded track; empty for none.
  Q_PROPERTY(QString address READ address NOTIFY artChanged)
  // The artwork has arrived with a bitmap.
  Q_PROPERTY(bool hasBitmap READ hasBitmap NOTIFY artChanged)
  // The key the bloom draws: the sticky artwork's.
  Q_PROPERTY(QString backdropKey READ backdropKey NOTIFY artChanged)
  Q_PROPERTY(QColor tint READ tint NOTIFY artChanged)
  Q_PROPERTY(QColor lightTint READ lightTint NOTIFY artChanged)

 public:
  explicit NpViewState(QObject* parent = nullptr);

  QString address() const { return QString::fromStdString(address_); }
  bool hasBitmap() const;
  QString backdropKey() const;
  QColor tint() const;
  QColor lightTint() const;

 Q_SIGNALS:
  void artChanged();

 private:
  void updateArt();
  void syncPane();

  App& app_;
  std::string address_;
  std::string key_;
  std::shared_ptr<const Artwork> art_;
};

// The tint mixed a fraction of the way toward white.
QColor towardWhite(const QColor& c, double f);

}  // namespace vozo::app

// The player bar's round cover: the artwork (or the title's fallback
// gradient) turning like a record while music plays, a veil on hover and
// a thin rim.
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

#include "app/core/view_timer.h"

class QQuickImageResponse;

namespace vozo::app {

struct spinState;

class MiniCoverItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title MEMBER title_ NOTIFY changed)
  // The album's image address; empty for none.
  Q_PROPERTY(QString art READ art WRITE setArt NOTIFY changed)
  Q_PROPERTY(bool hovered MEMBER hovered_ NOTIFY changed)
  Q_PROPERTY(bool covered MEMBER covered_ NOTIFY changed)
  // It turns while music plays and nothing covers it.
  Q_PROPERTY(bool playing MEMBER playing_ NOTIFY changed)
  Q_PROPERTY(bool nowPlayingOpen MEMBER nowPlayingOpen_ NOTIFY changed)

 public:
  explicit MiniCoverItem(QQuickItem* parent = nullptr);
  ~MiniCoverItem() override;

  QString art() const { return art_; }
  void setArt(const QString& address);

  void paint(QPainter* painter) override;
  // Frames painted on screen (benchmarks).
  int paints = 0;
  void paintBox(QPainter& p, const QRectF& box);

  // Test hooks: the shared turn, the picture, and the frame request.
  spinState* spin = nullptr;
  QImage image;
  std::function<void(std::chrono::nanoseconds)> requestFrame;

 Q_SIGNALS:
  void changed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void load();
  QString title_, art_;
  bool hovered_ = false, covered_ = false, playing_ = false, nowPlayingOpen_ = false;
  QPointer<QQuickImageResponse> response_;
  ViewTimer next_{[this] { update(); }};
};

}  // namespace vozo::app

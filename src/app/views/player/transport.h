// The player bar's transport rules: whether "next" has somewhere to go,
// the track info's subtitle, the cover's turn and the compact row's
// equaliser.
#pragma once

#include <QObject>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/core/view_timer.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

// Repeat all always has a next track; otherwise only inside the play order.
bool hasNext(int repeat, int64_t at, size_t orderLength);

// The shuffle and repeat glyphs of every transport row: filled while on,
// outlined while off; repeat one has its own.
QString shuffleIcon(bool on);
QString repeatIcon(int mode);

struct subtitle {
  QString text;
  bool error = false;
};
// The error first, then "Buffering…", then the album, then the artists.
subtitle subtitleOf(const QString& err, bool loading, const QString& album, const QString& artists);

// The cover's turn, shared by the mini cover and the equaliser: 36° a
// second while spinning; a gap over a quarter second is not turned through.
// The cover's turn, degrees a second.
inline constexpr double kSpinDegreesPerSecond = 36;
// How long the turn takes to move a point `radius` device pixels from the
// centre by one pixel, and the equaliser's bars, `height` device pixels
// tall, by one: the time to the next frame that shows a change, never under
// a 30th of a second.
std::chrono::nanoseconds spinFrame(double radius);
std::chrono::nanoseconds eqFrame(double height);

struct spinState {
  double angle = 0;
  std::optional<std::chrono::steady_clock::time_point> last;
  double step(std::chrono::steady_clock::time_point now, bool spinning);
};

// The three equaliser bars in the box, never under 3.5 px.
std::array<QRectF, 3> eqBars(const QRectF& box, bool playing, bool reducedMotion, double angle);

class EqualiserItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool covered MEMBER covered_ NOTIFY changed)
  Q_PROPERTY(bool expanded MEMBER expanded_ NOTIFY changed)
  // The bars rise while music plays and move only while nothing hides them.
  Q_PROPERTY(bool playing MEMBER playing_ NOTIFY changed)
  Q_PROPERTY(bool nowPlayingOpen MEMBER nowPlayingOpen_ NOTIFY changed)

 public:
  explicit EqualiserItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  // Frames painted on screen (benchmarks).
  int paints = 0;
  void paintBox(QPainter& p, const QRectF& box);

  // Test hooks: the angle and the frame request.
  std::function<double()> angle;
  std::function<void(std::chrono::nanoseconds)> requestFrame;

 Q_SIGNALS:
  void changed();

 private:
  bool covered_ = false, expanded_ = true, playing_ = false, nowPlayingOpen_ = false;
  ViewTimer next_{[this] { update(); }};
};

}  // namespace vozo::app

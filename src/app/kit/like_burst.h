// The burst of coloured dots over a heart that has just been liked: a ring
// that grows and thins during the first half, then two waves of seven dots
// that fly out, shrink and fade; 750 ms in all.
#pragma once

#include <QColor>
#include <QMetaObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QPainter;

namespace vozo::app::kit {

inline constexpr std::chrono::milliseconds kBurstLength{750};

// Paints the burst `elapsed` after it began over the rectangle, for a heart
// of `glyph` pixels in colour c (the ring's; the dots take the package's
// burst colours). Returns whether the burst still runs; paints nothing and
// returns false before it begins and from its end on.
bool drawBurst(QPainter& p, std::chrono::nanoseconds elapsed, const QRectF& r, double glyph, const QColor& c);

// The burst drawn by an item about 3.6 times the heart's size square,
// centred over it. It asks its window for frames only while a burst runs.
class LikeBurst : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double glyphSize READ glyphSize WRITE setGlyphSize NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  // A burst is playing and frames are asked for.
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)

 public:
  using clockFn = std::function<std::chrono::steady_clock::time_point()>;
  explicit LikeBurst(QQuickItem* parent = nullptr);
  ~LikeBurst() override;

  void paint(QPainter* painter) override;
  double glyphSize() const { return glyph_; }
  void setGlyphSize(double px);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  bool running() const { return started_.has_value(); }
  // Starts a burst now, replacing one that runs.
  Q_INVOKABLE void start();
  // The time the burst reads; tests and screenshots hold it still.
  static void setClock(clockFn clock);

 Q_SIGNALS:
  void changed();
  void runningChanged();

 private:
  void frame();
  void stop();

  double glyph_ = 16;
  QColor color_;
  std::optional<std::chrono::steady_clock::time_point> started_;
  QMetaObject::Connection frames_;
};

}  // namespace vozo::app::kit

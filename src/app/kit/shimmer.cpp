#include "app/kit/shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include "app/kit/kit.h"

namespace vozo::app::kit {

namespace {
constexpr std::chrono::nanoseconds kCycle = std::chrono::milliseconds(1600);
constexpr std::chrono::nanoseconds kSweep = std::chrono::milliseconds(1100);
constexpr double kHalfBand = 130;
}  // namespace

int boneWidth(int i) {
  static constexpr int widths[12] = {62, 44, 78, 53, 70, 38, 66, 49, 82, 57, 41, 73};
  return widths[((i % 12) + 12) % 12];
}

int Kit::boneWidth(int i) const { return kit::boneWidth(i); }

std::function<std::chrono::system_clock::time_point()> shimmerClock = [] { return std::chrono::system_clock::now(); };

shimmerColors pageShimmer(bool dark) {
  if (dark) return {QColor(255, 255, 255, 18), QColor(255, 255, 255, 33)};
  return {QColor(0, 0, 0, 15), QColor(0, 0, 0, 6)};
}

shimmerColors npShimmer() { return {QColor(255, 255, 255, 26), QColor(255, 255, 255, 51)}; }

std::chrono::nanoseconds shimmerPhase(std::chrono::system_clock::time_point now) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
  return ns % kCycle;
}

Bone::Bone(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  next_.setSingleShot(true);
  connect(&next_, &QTimer::timeout, this, [this] {
    // A hidden skeleton (a tab not shown, a page's placeholder kept behind
    // its content) would otherwise ask for a window frame 60 times a
    // second for nothing; it starts again when shown.
    if (isVisible()) update();
    Q_EMIT animatingChanged();
  });
  connect(Kit::instance()->pal(), &Pal::changed, this, [this] { update(); });
}

void Bone::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemVisibleHasChanged && data.boolValue) update();
  QQuickPaintedItem::itemChange(change, data);
}

void Bone::setRadius(double r) {
  if (r == radius_) return;
  radius_ = r;
  update();
  Q_EMIT changed();
}

void Bone::setNp(bool on) {
  if (on == np_) return;
  np_ = on;
  update();
  Q_EMIT changed();
}

// Painting may run on the render thread; the timer lives on the item's.
void Bone::again(int ms) {
  QMetaObject::invokeMethod(this, [this, ms] {
    bool was = next_.isActive();
    next_.start(ms);
    if (!was) Q_EMIT animatingChanged();
  }, Qt::AutoConnection);
}

void Bone::paint(QPainter* painter) {
  auto [base, sheen] = np_ ? npShimmer() : pageShimmer(Kit::instance()->dark());
  QPainterPath box;
  box.addRoundedRect(QRectF(0, 0, width(), height()), radius_, radius_);
  painter->setPen(Qt::NoPen);
  if (Kit::instance()->reduceMotion() || width() <= 0) {
    painter->fillPath(box, base);
    return;
  }
  auto phase = shimmerPhase(shimmerClock());
  if (phase >= kSweep) {
    painter->fillPath(box, base);
    again(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kCycle - phase).count()) + 1);
    return;
  }
  again(1000 / 60);
  double span = window() != nullptr ? window()->width() : 1200;
  double c = (2 * kHalfBand + span) * (double(phase.count()) / double(kSweep.count())) - kHalfBand;
  // The band lives in window coordinates so one band crosses every bone.
  double x = mapToScene(QPointF(0, 0)).x();
  if (x > c + kHalfBand || x + width() < c - kHalfBand) {
    painter->fillPath(box, base);
    return;
  }
  // Stops outside 0 … 1 are dropped, so the gradient spans the band itself
  // in item coordinates instead.
  QLinearGradient g(c - kHalfBand - x, 0, c + kHalfBand - x, 0);
  g.setColorAt(0, base);
  g.setColorAt(0.5, sheen);
  g.setColorAt(1, base);
  painter->fillPath(box, g);
}

}  // namespace vozo::app::kit

#include "moc_shimmer.cpp"

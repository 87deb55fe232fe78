#include "app/kit/small_pieces.h"

#include <QPainter>

#include <cmath>
#include <mutex>

#include "i18n/i18n.h"
#include "music/format.h"

namespace vozo::app::kit {

std::string clock(std::chrono::duration<double> d) {
  double s = d.count();
  if (!(s > 0)) s = 0;
  auto whole = static_cast<long long>(std::round(s));
  return Sprintf("%d:%02d", whole / 60, whole % 60);
}

std::string greeting(const QDateTime& t) {
  int hour = t.time().hour();
  if (hour < 5) return i18n::T("Good night");
  if (hour < 12) return i18n::T("Good morning");
  if (hour > 17) return i18n::T("Good evening");
  return i18n::T("Good afternoon");
}

void barState::step(std::chrono::steady_clock::time_point now, bool active, const std::array<float, 24>& targets) {
  double dt = 0.016;
  if (last) {
    double gap = std::chrono::duration<double>(now - *last).count();
    if (gap >= 0 && gap <= 0.2) dt = gap;
  }
  last = now;
  for (size_t i = 0; i < h.size(); ++i) {
    float target = active ? targets[i] : 0.0f;
    double rate = std::min(1.0, dt * (target < h[i] ? 6 : 18));
    h[i] = static_cast<float>(h[i] + (target - h[i]) * rate);
  }
}

float barState::group(int i, int n) const {
  if (n < 1 || n > 24) return 0;
  int k = 24 / n;
  float sum = 0;
  for (int b = k * i; b < k * (i + 1); ++b) sum += h[b];
  return sum / k;
}

std::vector<QRectF> barRects(const barState& bars, int n, double x, double y, double w, double h, double minH) {
  std::vector<QRectF> out;
  if (n < 1 || n > 24) return out;
  double gap = w / n * 0.38;
  double bw = (w - (n - 1) * gap) / n;
  for (int i = 0; i < n; ++i) {
    double a = bars.group(i, n);
    double bh = std::max(std::min(a * a * 1.15 * h, h), minH);
    out.emplace_back(x + (bw + gap) * i, y + (h - bh) / 2, bw, bh);
  }
  return out;
}

void drawBars(QPainter& painter, const barState& bars, int n, double x, double y, double w, double h, double minH,
              const QColor& colour) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const QRectF& r : barRects(bars, n, x, y, w, h, minH)) painter.drawRoundedRect(r, r.width() / 2, r.width() / 2);
  painter.restore();
}

const QImage& vozoAvatar() {
  static const QImage picture(QStringLiteral(":/kit/vozo_avatar.png"));
  return picture;
}

}  // namespace vozo::app::kit

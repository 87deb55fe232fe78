/*
 * Turns plain values into what the kit shows: text for durations, playlists and the hour,
 * rectangles for level bars, and the avatar image. drawBars paints exactly what barRects lays out,
 * so the geometry can be worked out without a painter. Only the avatar is kept between calls.
 */
#include "app/kit/small_pieces.h"

#include <QFile>
#include <QPainter>

#include <cmath>
#include <mutex>

#include "app/artwork/art_picture.h"
#include "i18n/i18n.h"
#include "music/format.h"

namespace vozo::app::kit {

std::string clock(std::chrono::duration<double> d) {
  double s = d.count();
  // Written as a negated test so that NaN becomes 0 too.
  if (!(s > 0)) s = 0;
  // Rounded before the split, so 59.6 s gives 1:00 and not 0:60.
  auto whole = static_cast<long long>(std::round(s));
  return Sprintf("%d:%02d", whole / 60, whole % 60);
}

std::string playlistLine(const music::Playlist& p) {
  std::string line;
  if (p.TrackCount > 0) line = i18n::Songs(p.TrackCount);
  if (!p.Owner.empty()) line += (line.empty() ? "" : " · ") + p.Owner;
  return line;
}

std::string greeting(const QDateTime& t) {
  int hour = t.time().hour();
  if (hour < 5) return i18n::T("Good night");
  if (hour < 12) return i18n::T("Good morning");
  if (hour > 17) return i18n::T("Good evening");
  return i18n::T("Good afternoon");
}

std::vector<QRectF> barRects(const barState& bars, int n, double x, double y, double w, double h, double minH) {
  std::vector<QRectF> out;
  if (n < 1 || n > 24) return out;
  // The gap is 38 % of a bar's slot: w = 100 and n = 4 give gaps of 9.5 and bars of 17.875, which
  // fill the width exactly.
  double gap = w / n * 0.38;
  double bw = (w - (n - 1) * gap) / n;
  for (int i = 0; i < n; ++i) {
    double a = bars.group(i, n);
    // Squaring keeps quiet levels low: 0.5 gives 0.2875 of h. minH is applied last, so it wins
    // even over h.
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
  static const QImage picture = [] {
    QFile file(QStringLiteral(":/kit/vozo_avatar.png"));
    // A failure is kept as well: the null image stays until exit.
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    auto decoded = decodeImage(file.readAll());
    return decoded ? *decoded : QImage();
  }();
  return picture;
}

}  // namespace vozo::app::kit

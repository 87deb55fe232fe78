/*
 * Checks the motions that belong to the icons in the table. MotionOf leads from a shared still
 * icon to its motion, whose effects move named layers of a drawing tree and whose Frame gives the
 * drawing for a moment in time. The tests hold effects to layers that exist, compare the layered
 * drawings at rest with the still icons, and paint sample frames into image files. Rendering goes
 * through Qt, and the layered drawings come from its resource system.
 */
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

#include "app/icon/icon_motion.h"
#include "app/icon/icon_set.h"

namespace vozo::app::icon {
namespace {

using std::chrono::milliseconds;

// Visits a node before its children and skips nodes with an empty key, which no effect could name.
void forEachLayer(const artNode& n, const std::function<void(const std::string&)>& f) {
  if (!n.key.empty()) f(n.key);
  for (const artNode& c : n.children) forEachLayer(c, f);
}

TEST(MotionSet, EveryIconMovesOnlyLayersItHasForUnderASecondAndAHalf) {
  std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 64u);
  size_t effects = 0;
  for (const std::string& name : names) {
    const Motion* m = MotionOf(Must(name));
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->still, Must(name));
    EXPECT_GE(m->span, 420) << name;
    EXPECT_LE(m->span, 1240) << name;
    std::set<std::string> layers;
    forEachLayer(m->root, [&](const std::string& key) { layers.insert(key); });
    // An effect that names no layers is compiled to the group all, so the drawing needs a layer of
    // that name.
    EXPECT_TRUE(layers.contains("all")) << name;
    for (const effect& e : m->effects) {
      for (const auto& group : e.groups) {
        for (const std::string& layer : group) EXPECT_TRUE(layers.contains(layer)) << name << ": " << layer;
      }
    }
    effects += m->effects.size();
  }
  // The fixed total catches an effect that gets lost or added, which the checks per icon would not
  // notice.
  EXPECT_EQ(effects, 71u);
  // The outline and solid hearts are different drawings with their own motions.
  EXPECT_NE(MotionOf(Must("heart")), MotionOf(Must("outline/heart")));
}

// Share of pixels whose alpha differs by more than a few steps.
double differing(const QImage& a, const QImage& b) {
  // Sizes are taken from a, so b must be at least as large and a must not be empty. Colour is
  // ignored; an alpha difference of up to 8 out of 255 passes.
  int off = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 8) ++off;
    }
  }
  return static_cast<double>(off) / (a.width() * a.height());
}

TEST(MotionSet, LayeredDrawingsAtRestAreTheStillIcons) {
  QFile file(":/vezuv/motion.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  nlohmann::json assets = nlohmann::json::parse(bytes.begin(), bytes.end());
  ASSERT_EQ(assets.size(), 64u);
  for (auto it = assets.begin(); it != assets.end(); ++it) {
    const std::string& name = it.key();
    std::string text = it.value().at("svg").get<std::string>();
    Result<SvgRef> layered = Svg::parse(QByteArray::fromStdString(text));
    ASSERT_TRUE(layered.ok()) << name << ": " << layered.error().Message();
    QImage want = Must(name)->toImage({96, 96}, Qt::black);
    QImage got = (*layered)->toImage({96, 96}, Qt::black);
    // Zero means that no pixel is beyond the tolerance, not that the two images are identical.
    EXPECT_EQ(differing(want, got), 0) << name;
  }
}

// Seven frames across each motion, one strip per icon, every icon on one
// sheet too, for a person to look over.
TEST(MotionSet, FilmStripsShowEveryMotion) {
  const int cell = 64, size = 48, labelW = 190;
  std::vector<std::string> names = Names();
  QImage sheet(labelW + 7 * cell, cell * static_cast<int>(names.size()), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font("Inter");
  font.setPixelSize(12);
  p.setFont(font);
  // QImage::save does not create directories, so the path has to exist first.
  QDir().mkpath(VOZO_SHOTS_DIR "/icon/motion");
  for (size_t row = 0; row < names.size(); ++row) {
    const Motion* m = MotionOf(Must(names[row]));
    ASSERT_NE(m, nullptr);
    QImage strip(7 * cell, cell, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter sp(&strip);
    int moving = 0;
    for (int k = 0; k < 7; ++k) {
      // Samples lie at 1/8 to 7/8 of the duration. Both ends are left out, since the drawing may
      // be at rest there and would not count as moving.
      auto t = std::chrono::duration_cast<std::chrono::nanoseconds>(m->Duration() * (k + 1) / 8);
      SvgRef frame = m->Frame(t);
      if (frame != m->still) ++moving;
      frame->render(sp, QRectF(k * cell + (cell - size) / 2.0, (cell - size) / 2.0, size, size), QColor("#09090b"));
    }
    // Painting on the strip must be finished before it is saved and drawn into the sheet.
    sp.end();
    EXPECT_EQ(moving, 7) << names[row];
    // A slash would point into a subdirectory: outline/heart is saved as outline-heart.png.
    QString file = QString::fromStdString(names[row]).replace('/', '-');
    EXPECT_TRUE(strip.save(VOZO_SHOTS_DIR "/icon/motion/" + file + ".png"));
    int y = static_cast<int>(row) * cell;
    p.setPen(QColor("#71717a"));
    p.drawText(QRect(8, y, labelW - 16, cell), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(names[row]));
    p.drawImage(labelW, y, strip);
  }
  p.end();
  EXPECT_TRUE(sheet.save(VOZO_SHOTS_DIR "/icon/motion_strips.png"));
}

}  // namespace
}  // namespace vozo::app::icon

/*
 * Paints a labelled sheet of the icon set, with a light panel on the left and a dark one on the
 * right, and saves it as a PNG. The automatic checks are few: the number of entries, a successful
 * save and one sampled pixel per panel.
 */
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/icon/icon_set.h"

namespace vozo::app::icon {
namespace {

// Every icon and the trash can at 24 and 48 px, labelled, on a light and a
// dark ground, for a person to look over.
TEST(ContactSheet, DrawsEveryIconInBothAppearances) {
  std::vector<std::pair<std::string, SvgRef>> entries;
  for (const std::string& name : Names()) entries.emplace_back(name, Must(name));
  Result<SvgRef> trash = Svg::parse(trashDrawing);
  ASSERT_TRUE(trash) << trash.error().Message();
  entries.emplace_back("(trash)", *trash);
  // The 64 named icons and the trash can; a new icon means raising this number.
  ASSERT_EQ(entries.size(), 65u);

  const int columns = 8, cellW = 150, cellH = 96;
  // Rounds up, so a part-filled last row gets its space: (65 + 7) / 8 = 9 rows, which makes each
  // panel 1200 by 864.
  const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
  const int panelW = columns * cellW, panelH = rows * cellH;
  QImage sheet(panelW * 2, panelH, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font("Inter");
  font.setPixelSize(11);
  p.setFont(font);
  struct look {
    QColor ground, ink, label;
  };
  const look looks[] = {{QColor("#ffffff"), QColor("#09090b"), QColor("#71717a")},
                        {QColor("#151517"), QColor("#f4f4f5"), QColor("#b0b0b9")}};
  for (int side = 0; side < 2; ++side) {
    const look& l = looks[side];
    int ox = side * panelW;
    p.fillRect(ox, 0, panelW, panelH, l.ground);
    for (size_t i = 0; i < entries.size(); ++i) {
      int x = ox + static_cast<int>(i % columns) * cellW, y = static_cast<int>(i / columns) * cellH;
      const SvgRef& svg = entries[i].second;
      // Both sizes share the centre line y + 36, and the pair spans 33 to 117, centred in the 150
      // px cell.
      svg->render(p, QRectF(x + 33, y + 24, 24, 24), l.ink);
      svg->render(p, QRectF(x + 69, y + 12, 48, 48), l.ink);
      p.setPen(l.label);
      p.drawText(QRect(x + 2, y + 66, cellW - 4, 20), Qt::AlignCenter, QString::fromStdString(entries[i].first));
    }
  }
  // The painter has to finish before the image is saved and read.
  p.end();
  // Saving does not create missing folders.
  QDir().mkpath(VOZO_SHOTS_DIR "/icon");
  const QString path = VOZO_SHOTS_DIR "/icon/contact_sheet.png";
  ASSERT_TRUE(sheet.save(path)) << path.toStdString();

  // The dark half carries the light ink where the light half carries the dark.
  QColor lightInk = sheet.pixelColor(69 + 24, 12 + 24), darkInk = sheet.pixelColor(panelW + 69 + 24, 12 + 24);
  // The sample (93, 36) is the centre of the first cell's large icon. The check needs that icon to
  // have ink there, so a new first icon with an empty middle would fail it.
  EXPECT_LT(lightInk.lightness(), 128);
  EXPECT_GT(darkInk.lightness(), 128);
}

}  // namespace
}  // namespace vozo::app::icon

/*
 * Checks that switching the shared Kit between light and dark recolours a QML gallery that is
 * already on screen, without rebuilding it. The gallery text is loaded into a window, its colours
 * are compared as properties and as grabbed pixels, and a picture is saved in each appearance. A
 * second test reads the accent and hover colours straight from the Kit, with no window.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "app/kit/kit.h"
#include "quick_view.h"

namespace vozo::app::kit {
namespace {

QByteArray galleryText() {
  QFile file(VOZO_TEST_DATA_DIR "/KitGallery.qml");
  // A fatal ASSERT needs a void function, so a failed open is recorded here and the function still
  // returns.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  // showQml adds the imports itself.
  return text.mid(text.indexOf("//"));
}

void shoot(QQuickView& view, const char* name) {
  QDir().mkpath(VOZO_SHOTS_DIR "/kit");
  QImage shot = view.grabWindow();
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QString(VOZO_SHOTS_DIR "/kit/") + name));
}

TEST(KitGallery, BothAppearancesRecolourTheSameItems) {
  Kit::instance()->setDark(false);
  auto view = testing::showQml(galleryText(), {760, 560});
  QQuickItem* gallery = view->rootObject();
  ASSERT_NE(gallery, nullptr);
  auto* card = testing::child(*view, "card");
  auto* field = testing::child(*view, "field");
  ASSERT_TRUE(card && field);
  QTest::qWait(100);
  shoot(*view, "gallery_light.png");
  EXPECT_EQ(testing::child(*view, "ground")->property("color").value<QColor>(), QColor("#ffffff"));
  EXPECT_EQ(card->property("color").value<QColor>(), QColor("#f5f5f7"));
  // The stock field selects in the accent at the light selection's alpha.
  EXPECT_EQ(field->property("selectionColor").value<QColor>(), QColor(0x1d, 0x1d, 0x1f, 46));
  EXPECT_EQ(view->grabWindow().pixelColor(2, 2), QColor("#ffffff"));

  Kit::instance()->setDark(true);
  // Equal pointers show that the root survived the switch; a reloaded scene would have new items.
  EXPECT_EQ(view->rootObject(), gallery);
  EXPECT_EQ(testing::child(*view, "card"), card);
  EXPECT_EQ(testing::child(*view, "ground")->property("color").value<QColor>(), QColor("#151517"));
  EXPECT_EQ(card->property("color").value<QColor>(), QColor("#1c1c20"));
  // Polled, unlike the colours above, so this one may settle late. Alpha 56 of 255 is about 22%,
  // against 18% in light.
  QTRY_COMPARE(field->property("selectionColor").value<QColor>(), QColor(0xf5, 0xf5, 0xf7, 56));
  QTest::qWait(100);
  shoot(*view, "gallery_dark.png");
  EXPECT_EQ(view->grabWindow().pixelColor(2, 2), QColor("#151517"));
  // The Kit outlives the test, so light is put back for whatever runs next.
  Kit::instance()->setDark(false);
}

TEST(KitGallery, AccentStatesFollowTheAppearance) {
  Kit::instance()->setDark(false);
  EXPECT_EQ(Kit::instance()->accentHover(), QColor("#27272a"));
  EXPECT_EQ(Kit::instance()->accentPressed(), QColor("#09090b"));
  Kit::instance()->setDark(true);
  EXPECT_EQ(Kit::instance()->accentHover(), QColor("#ffffff"));
  EXPECT_EQ(Kit::instance()->accentPressed(), QColor("#d4d4d8"));
  EXPECT_EQ(Kit::instance()->pal()->hover(), QColor(255, 255, 255, 15));
  Kit::instance()->setDark(false);
  EXPECT_EQ(Kit::instance()->pal()->hover(), QColor(9, 9, 11, 10));
}

}  // namespace
}  // namespace vozo::app::kit

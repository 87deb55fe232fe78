/*
 * Renders small drawings and the real icons to images and checks single pixels. Svg::parse either
 * accepts a text or refuses it with a message, and toImage scales the accepted drawing to the size
 * asked for and paints currentColor in the given colour. Most checks use a 24-unit grid, so in a
 * 48-pixel image a pixel coordinate is twice the grid coordinate. The later tests go over icons
 * from the table for margins and wave counts.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "app/icon/icon_set.h"
#include "app/icon/svg.h"

namespace vozo::app::icon {
namespace {

// Wraps the body in a 24 by 24 svg element. A parse failure is recorded and gives nullptr, so
// callers assert the result before they use it.
SvgRef read(const char* body) {
  QByteArray text = QByteArray(R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">)~") +
                    body + "</svg>";
  Result<SvgRef> svg = Svg::parse(text);
  EXPECT_TRUE(svg) << svg.error().Message();
  return svg ? *svg : nullptr;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

TEST(SvgRender, MaskCutsItsShapeOut) {
  SvgRef svg = read(R"~(<defs><mask id="m"><rect x="-6" y="-6" width="36" height="36" fill="white"/>)~"
                    R"~(<rect x="8" y="8" width="8" height="8" fill="black"/></mask></defs>)~"
                    R"~(<g mask="url(#m)"><path d="M0 0H24V24H0Z" fill="currentColor"/></g>)~");
  ASSERT_TRUE(svg);
  QImage image = svg->toImage({48, 48}, Qt::black);
  // Pixel (24, 24) is grid point (12, 12), inside the black square from 8 to 16 that the mask
  // hides. The other two samples lie under white only.
  EXPECT_EQ(alphaAt(image, 24, 24), 0);
  EXPECT_EQ(alphaAt(image, 4, 4), 255);
  EXPECT_EQ(alphaAt(image, 40, 24), 255);
}

TEST(SvgRender, EvenOddCounterStaysClear) {
  // Both circles run in the same direction, so the nonzero rule would fill the middle; only
  // evenodd leaves it clear.
  SvgRef svg = read(R"~(<path fill="currentColor" fill-rule="evenodd" )~"
                    R"~(d="M2 12A10 10 0 1 0 22 12A10 10 0 1 0 2 12ZM8 12A4 4 0 1 0 16 12A4 4 0 1 0 8 12Z"/>)~");
  ASSERT_TRUE(svg);
  QImage image = svg->toImage({48, 48}, Qt::black);
  EXPECT_EQ(alphaAt(image, 24, 24), 0);   // the counter
  // This is grid point (12, 4), 8 units from the centre and so between the radii 4 and 10.
  EXPECT_EQ(alphaAt(image, 24, 8), 255);  // the ring
  EXPECT_EQ(alphaAt(image, 1, 1), 0);     // outside
}

TEST(SvgRender, DrawsInTheGivenColourWithItsStrokeStyle) {
  SvgRef svg = read(R"~(<g stroke="currentColor" stroke-width="4" stroke-linecap="round" fill="none">)~"
                    R"~(<path d="M4 12H20" stroke-opacity="0.5"/><path d="M12 2V6"/></g>)~");
  ASSERT_TRUE(svg);
  QImage image = svg->toImage({24, 24}, QColor(200, 30, 40));
  QColor line = image.pixelColor(12, 12);
  // Half of 255 is 127.5, which rounds to 128.
  EXPECT_EQ(line.alpha(), 128);
  QColor solid = image.pixelColor(12, 4);
  EXPECT_EQ(solid, QColor(200, 30, 40));
  // Round caps reach past the line's ends.
  EXPECT_GT(alphaAt(image, 2, 12), 0);
  EXPECT_EQ(alphaAt(image, 12, 20), 0);

  QImage heart = Must("heart")->toImage({48, 48}, QColor(229, 72, 77));
  EXPECT_EQ(heart.pixelColor(24, 24), QColor(229, 72, 77));
  QImage outline = Must("outline/heart")->toImage({48, 48}, QColor(229, 72, 77));
  // Grid point (12, 14) lies inside the outline heart, where nothing may be filled.
  EXPECT_EQ(alphaAt(outline, 24, 28), 0);
}

TEST(SvgRender, ClipPathAndTransformApply) {
  SvgRef svg = read(R"~(<defs><clipPath id="c" clipPathUnits="userSpaceOnUse"><rect x="0" y="0" width="12" height="24"/></clipPath></defs>)~"
                    R"~(<g clip-path="url(#c)"><path transform="translate(2 0)" d="M0 0H24V24H0Z" fill="#00ff0080"/></g>)~");
  ASSERT_TRUE(svg);
  QImage image = svg->toImage({24, 24}, Qt::black);
  // The shift by 2 leaves the first two columns empty, while the clip ends at 12 and so hides
  // column 18. Only between them does the fill show.
  EXPECT_EQ(alphaAt(image, 0, 12), 0);
  // The last pair of the eight-digit colour is its alpha: 80 in hex is 128. Qt's own notation puts
  // alpha first.
  EXPECT_EQ(image.pixelColor(6, 12), QColor(0, 255, 0, 128));
  EXPECT_EQ(alphaAt(image, 18, 12), 0);
}

TEST(SvgRender, RefusesWhatItCannotDraw) {
  struct badCase {
    const char* body;
    const char* message;
  };
  const badCase cases[] = {
      {R"~(<circle cx="12" cy="12" r="4"/>)~", "unsupported element \"circle\""},
      {R"~(<path d="M0 0H4" filter="url(#f)"/>)~", "unsupported attribute filter of path"},
      {R"~(<path d="M0 0L4"/>)~", "invalid path command L"},
      {R"~(<path d="M0 0H4" fill="red"/>)~", "invalid paint \"red\""},
      {R"~(<g><path d="M0 0H4"/>)~", ""},
      {R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"/>)~", "unsupported clipPathUnits"},
  };
  for (const badCase& c : cases) {
    QByteArray text = QByteArray(R"~(<svg viewBox="0 0 24 24">)~") + c.body + "</svg>";
    Result<SvgRef> svg = Svg::parse(text);
    ASSERT_FALSE(svg) << c.body;
    // An empty expected message is found in any text, so the row with the unclosed group only asks
    // that parsing fails.
    EXPECT_NE(svg.error().Message().find(c.message), std::string::npos) << svg.error().Message();
  }
}

TEST(SvgRender, KeepsAttributesInTheirOrder) {
  SvgRef svg = Must("play");
  const auto& attributes = svg->root().attributes;
  ASSERT_GE(attributes.size(), 3u);
  // Order matters here, so attributes are compared by position; a sorted map would put viewBox and
  // width ahead of xmlns.
  EXPECT_EQ(attributes[0].first, "xmlns");
  EXPECT_EQ(attributes[1].first, "viewBox");
  EXPECT_EQ(attributes[2].first, "width");
}

// Every icon keeps to its live area: nothing is drawn on the outermost
// pixels, and something is drawn in the middle of the grid.
TEST(SvgRender, EveryIconKeepsToItsLiveArea) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    QImage image = Must(name)->toImage({24, 24}, Qt::black);
    int ink = 0, edge = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        int a = alphaAt(image, x, y);
        ink += a;
        if (x == 0 || y == 0 || x == 23 || y == 23) edge = std::max(edge, a);
      }
    }
    // ink adds up alpha over the whole image, so this asks for more than twenty fully opaque
    // pixels' worth. The edge limit of 40 still allows faint antialiasing.
    EXPECT_GT(ink, 255 * 20);
    EXPECT_LT(edge, 40);
  }
}

// A louder level draws one more wave right of the speaker, so the loudest
// never reads as a bare, muted speaker.
TEST(SvgRender, VolumeIconsGainAWavePerLevel) {
  // Pairs an icon name with the number of waves expected on its middle row.
  struct level {
    const char* name;
    int waves;
  };
  for (const level& l : {level{"volume-1", 1}, level{"volume-2", 2}, level{"volume", 3}}) {
    SCOPED_TRACE(l.name);
    QImage image = Must(l.name)->toImage({48, 48}, Qt::black);
    // Runs of ink along the middle row, right of the speaker's mouth.
    int runs = 0;
    bool inked = false;
    for (int x = 25; x < 48; ++x) {
      const bool now = alphaAt(image, x, 24) > 128;
      // Only a change from clear to inked starts a run, so a wave several pixels wide counts once.
      // Ink, clear, ink gives 2.
      if (now && !inked) ++runs;
      inked = now;
    }
    EXPECT_EQ(runs, l.waves);
  }
}

}  // namespace
}  // namespace vozo::app::icon

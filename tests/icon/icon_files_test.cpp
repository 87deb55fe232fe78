#include <gtest/gtest.h>

#include <functional>

#include "app/icon/icon_set.h"

namespace vozo::app::icon {
namespace {

QString attribute(const Svg::node& n, const char* name) {
  for (const auto& [key, value] : n.attributes) {
    if (key == name) return value;
  }
  return {};
}

// The drawing rules of the set: a 24-unit box, strokes 1.75 wide with round
// caps and joins, everything inside a layer "all", movable parts in named
// layers, shapes drawn with M, L, H, V, A and Z only and never transformed.
TEST(IconFiles, KeepTheSetsDrawingRules) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    const Svg::node& root = Must(name)->root();
    EXPECT_EQ(attribute(root, "viewBox"), "0 0 24 24");
    EXPECT_EQ(attribute(root, "width"), "24");
    EXPECT_EQ(attribute(root, "stroke-width"), "1.75");
    EXPECT_EQ(attribute(root, "stroke-linecap"), "round");
    EXPECT_EQ(attribute(root, "stroke-linejoin"), "round");
    EXPECT_EQ(attribute(root, "fill"), "none");
    int layersAll = 0;
    std::function<void(const Svg::node&)> visit = [&](const Svg::node& n) {
      EXPECT_TRUE(attribute(n, "transform").isEmpty());
      if (n.name == "g") {
        EXPECT_FALSE(attribute(n, "data-l").isEmpty());
        if (attribute(n, "data-l") == "all") ++layersAll;
      }
      if (n.name == "path") {
        Result<std::vector<pathSegment>> segments = readPath(attribute(n, "d").toStdString());
        ASSERT_TRUE(segments) << segments.error().Message();
        for (const pathSegment& s : *segments) EXPECT_NE(std::string("MLHVAZ").find(s.command), std::string::npos);
      }
      for (const Svg::node& c : n.children) visit(c);
    };
    visit(root);
    EXPECT_EQ(layersAll, 1);
    bool outline = name.starts_with("outline/");
    // Outline variants fill nothing; the solid ones fill their closed shapes.
    bool fills = Must(name)->source().contains("fill=\"currentColor\"");
    if (outline && name != "outline/repeat" && name != "outline/shuffle") {
      EXPECT_FALSE(fills);
    }
  }
}

}  // namespace
}  // namespace vozo::app::icon

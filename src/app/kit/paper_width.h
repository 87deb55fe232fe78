// The width of the narrow page column (PaperWrap) before it exists: what
// fits beside a card is judged against it from the window's width alone.
#pragma once

namespace vozo::app::kit {

// 78 % of the window's width, or 900 while the window has no width yet.
inline double paperContentWidth(double windowWidth) { return windowWidth > 0 ? windowWidth * 78 / 100 : 900; }

}  // namespace vozo::app::kit

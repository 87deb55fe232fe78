// The widths and heights of the home feed's link accordion and playlist
// expand row. Pure functions, safe on any thread.
#pragma once

namespace vozo::app {

// The playlist expand row's two card widths for a column W wide and n
// cards, in 32-bit floats as the row lays them out. The strip is 0 for a
// single card. Many cards in a narrow column may need more than W.
struct expandWidths {
  float open = 0;
  float strip = 0;
};
expandWidths playlistExpandWidths(float W, int n);

// The accordion's height for a window `windowWidth` wide.
double accordionHeight(double windowWidth);

// Panel i's grow factor while `active` is under the pointer (−1: none).
double accordionGrow(int active, int i, bool reducedMotion);

}  // namespace vozo::app

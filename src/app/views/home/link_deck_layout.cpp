/*
 * Computes card slots as a share of the width plus a pixel offset, so a slot holds at every width.
 */
#include "app/views/home/link_deck_layout.h"

namespace vozo::app {
namespace {

// Place k of a row of n cards sharing W with gaps of 14 px.
deckCardSlot inRow(int k, int n, float y, float h) {
  // For n 4, k 1: left W/4 + 3.5, width W/4 − 10.5; card 0 ends at W/4 − 10.5, exactly 14 before
  // it.
  const float fn = static_cast<float>(n);
  return {static_cast<float>(k) / fn, 1 / fn, 14 * static_cast<float>(k) / fn, -14 * (fn - 1) / fn, y, h};
}

}  // namespace

deckCardSlot deckCardLayout(int i, int nTop, int nBottom, int open) {
  if (open < 0 || open >= nTop + nBottom) {
    if (i < nTop) return inRow(i, nTop, 0, 159);
    return inRow(i - nTop, nBottom, 173, 159);
  }
  if (i == open) return {0, 1, 0, 0, 0, 204};
  // Cards after the open one move up a place to close its gap. Both arrangements end at 332: 173 +
  // 159 and 218 + 114.
  return inRow(i < open ? i : i - 1, nTop + nBottom - 1, 218, 114);
}

std::string deckIconForLink(bool inTop, int secIdx) {
  if (inTop) return secIdx == 0 ? "clock" : "chart-bar";
  static const char* const cycle[] = {"calendar", "compass", "playlist"};
  // The second modulo keeps a negative index in range: −1 gives 2.
  return cycle[((secIdx % 3) + 3) % 3];
}

QVariantMap LinkDeckLayout::slot(int i, int nTop, int nBottom, int open) {
  const deckCardSlot s = deckCardLayout(i, nTop, nBottom, open);
  return {{"fx", s.fx}, {"fw", s.fw}, {"gx", s.gx}, {"gw", s.gw}, {"y", s.y}, {"h", s.h}};
}

}  // namespace vozo::app

#include "moc_link_deck_layout.cpp"

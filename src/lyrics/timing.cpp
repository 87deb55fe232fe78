/*
 * Finds the line current at a position and the stretches between sung lines that last at least a
 * given minimum.
 */
#include <algorithm>

#include "lyrics/lyrics.h"

namespace vozo::lyrics {

// The lines must be ordered by At. With starts 10 and 20, position 20 gives 1, and a position
// before 10 gives -1.
int Index(std::span<const Line> lines, Span position) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                      [](Span p, const Line& l) { return p < l.At; });
  return static_cast<int>(after - lines.begin()) - 1;
}

std::vector<Quiet> Quiets(std::span<const Line> lines, Span duration, Span minimum) {
  std::vector<Quiet> out;
  Span mark{};
  bool sung = false;
  for (const Line& l : lines) {
    // Credits sit in intros and outros; they must not split a quiet stretch.
    if (IsCredit(l.Text)) continue;
    sung = true;
    if (l.At - mark >= minimum) out.push_back(Quiet{mark, l.At});
    // A line may end before an earlier one, so the mark never moves back.
    mark = std::max(mark, l.End);
  }
  if (sung && duration > Span::zero() && duration - mark >= minimum) out.push_back(Quiet{mark, duration});
  return out;
}

}  // namespace vozo::lyrics

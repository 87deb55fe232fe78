/*
 * Picks the comment to show at a playback position. The stretches come from a cache kept by the
 * caller, the candidates are the liked comments of fitting length, and each stretch is cut into
 * slots that take the candidates in turn. The answer also carries the time until it may change, so
 * the caller can sleep until then.
 */
#include "app/views/nowplaying/quiet.h"

#include <algorithm>

#include "music/utf8.h"

namespace vozo::app {

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr nanoseconds kMinimumGap = 8s;
constexpr nanoseconds kLead = 1200ms;   // a stretch starts showing this late
constexpr nanoseconds kTail = 1s;       // and stops this early
constexpr nanoseconds kSlot = 10s;
constexpr size_t kLongestText = 140;

// Counts characters rather than bytes, so the length limit treats every script alike.
size_t codePoints(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) utf8::Next(text, pos);
  return n;
}

}  // namespace

std::string trackKey(const music::Track& t) { return t.Source + '\0' + t.ID; }

std::vector<music::Comment> topComments(const commentState& s) {
  std::vector<music::Comment> out;
  for (const music::Comment& c : s.list) {
    if (c.Likes > 0) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Likes > b.Likes; });
  if (out.size() > 10) out.resize(10);
  return out;
}

const std::vector<lyrics::Quiet>& quietStretches(quietState& cache, const music::Track& t,
                                                 std::span<const lyrics::Line> lines, bool loaded) {
  const std::string key = trackKey(t);
  const int n = static_cast<int>(lines.size());
  // The number of lines and the loaded flag belong to the key because lyrics can arrive after the
  // track does.
  if (cache.quiets && cache.track == key && cache.lines == n && cache.loaded == loaded) return *cache.quiets;
  const nanoseconds duration = std::chrono::milliseconds(std::max<int64_t>(t.Duration, 0));
  std::vector<lyrics::Quiet> quiets = lyrics::Quiets(lines, duration, kMinimumGap);
  if (lines.empty() && loaded && duration >= kMinimumGap) quiets.push_back(lyrics::Quiet{0ns, duration});
  cache = quietState{key, n, loaded, std::move(quiets)};
  return *cache.quiets;
}

quietDue quietComment(quietState& cache, bool on, const music::Track& t, std::span<const lyrics::Line> lines,
                      bool loaded, nanoseconds position, const commentState& comments) {
  if (!on) return {};
  const std::vector<lyrics::Quiet>& stretches = quietStretches(cache, t, lines, loaded);
  if (comments.track != trackKey(t)) return {};
  std::vector<music::Comment> candidates;
  for (music::Comment& c : topComments(comments)) {
    const size_t length = codePoints(c.Text);
    if (length >= 1 && length <= kLongestText) candidates.push_back(std::move(c));
  }
  if (candidates.empty()) return {};
  const auto n = static_cast<int64_t>(candidates.size());

  // Slots of earlier stretches are counted on, so a later stretch continues with the next
  // candidate and wraps round after the last.
  int64_t slotsBefore = 0;
  for (const lyrics::Quiet& q : stretches) {
    const nanoseconds show = q.From + kLead;
    if (position < show) return {std::nullopt, show - position};
    const nanoseconds length = q.To - q.From;
    // A 20 s stretch gives (20 + 2.8) / 10 = 2 slots of 8.9 s each, shown from 1.2 s to 19 s; an 8
    // s stretch gives one slot of 5.8 s.
    const int64_t slots = std::max<int64_t>((length + 2800ms) / kSlot, 1);
    const nanoseconds end = q.To - kTail;
    if (position < end) {
      // Show to end (length − 2.2 s) shared equally among the slots.
      const nanoseconds slot = (length - 2200ms) / slots;
      // Division rounds the slot down, so the last nanoseconds could count as one slot too many;
      // the minimum keeps them in the last.
      const int64_t h = std::min<int64_t>(slots - 1, (position - show) / slot);
      const nanoseconds change = h + 1 < slots ? show + slot * (h + 1) : end;
      return {candidates[static_cast<size_t>((slotsBefore + h) % n)], change - position};
    }
    slotsBefore += slots;
  }
  return {};
}

}  // namespace vozo::app

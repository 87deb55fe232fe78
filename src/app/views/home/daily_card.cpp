/*
 * The card's arithmetic, split from painting so that it needs no item. recordSpin::step carries
 * state from frame to frame, and the other functions work from their arguments alone. A false
 * return from step tells its caller that it may stop asking for frames.
 */
#include "app/views/home/daily_card.h"

#include <algorithm>
#include <cmath>

#include "i18n/i18n.h"

namespace vozo::app {

bool recordSpin::step(std::chrono::steady_clock::time_point now, double target) {
  double dt = 1.0 / 60;
  if (last) {
    const double gap = std::chrono::duration<double>(now - *last).count();
    // After a pause (or a clock that went back) the record does not jump.
    if (gap >= 0 && gap <= 0.2) dt = gap;
  }
  last = now;
  // Closes part of the remaining gap: about 3.7% in a 1/60 s step, so from rest toward 1 the first
  // frame gives 0.037, and 44% at the longest accepted gap.
  speed += (target - speed) * std::min(2.2 * dt, 1.0);
  // The easing alone only creeps toward its target; snapping makes speed exactly 0, which the
  // return value tests.
  if (std::abs(target - speed) < 0.002) speed = target;
  angle = std::fmod(angle + dt * speed * 200, 360.0);
  ripple = std::fmod(ripple + speed * dt * 18 / 6, 18.0);
  return speed > 0;
}

dailyFit dailyWidths(double paperWidth) {
  return {paperWidth >= 620, paperWidth >= 900, paperWidth >= 1040};
}

std::string dailyArtists(const std::vector<music::Track>& tracks) {
  std::vector<std::string> names;
  for (const music::Track& t : tracks) {
    if (names.size() >= 3) break;
    if (t.Artists.empty()) continue;
    const std::string& name = t.Artists.front().Name;
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
  }
  const std::string songs = i18n::Songs(static_cast<int64_t>(tracks.size()));
  if (names.empty()) return songs;
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + n;
  return i18n::Tf("%s and more · %s", joined, songs);
}

bool dailyPlaying(bool hasTrack, const std::vector<std::string>& queueIds, const std::vector<music::Track>& tracks) {
  // The empty test comes first: with equal sizes it also guarantees that front and back exist on
  // both lists.
  return hasTrack && !tracks.empty() && queueIds.size() == tracks.size() && queueIds.front() == tracks.front().ID &&
         queueIds.back() == tracks.back().ID;
}

std::string dailyPlayLabel(bool thisQueue, bool playing, bool hovered) {
  if (playing) return hovered ? "Pause" : "Playing";
  return thisQueue ? "Resume" : "Play";
}

route dailyRoute(const std::string& morePage, const std::string& pageId, int index) {
  route r;
  if (!morePage.empty()) {
    r.page = Page::Browse;
    r.id = morePage;
  } else {
    r.page = Page::Section;
    r.id = pageId;
    r.query = std::to_string(index);
  }
  return r;
}

}  // namespace vozo::app

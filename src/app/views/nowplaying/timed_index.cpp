#include "app/views/nowplaying/timed_index.h"

#include <algorithm>

#include "app/core/app.h"
#include "player/player.h"
#include "app/views/nowplaying/lyric_lines.h"

namespace vozo::app {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

namespace {

// The index moves a little after the line starts, so that the first timer
// never reads a position just short of it.
constexpr nanoseconds kAfterStart = 20ms;

}  // namespace

nanoseconds playerPosition() {
  App* app = App::instance();
  return app && app->pl() ? app->pl()->Position() : 0ns;
}

std::optional<nanoseconds> timedWait(std::span<const lyrics::Line> lines, int raw, nanoseconds position) {
  for (size_t i = static_cast<size_t>(std::max(raw + 1, 0)); i < lines.size(); ++i) {
    // Unsorted lines can put a start already passed after raw: waking for it
    // would find the same index and wake again at once, for ever.
    if (lines[i].At > position) return std::max(lines[i].At + kAfterStart - position, nanoseconds(1ms));
  }
  return std::nullopt;
}

TimedIndex::TimedIndex(QObject* parent) : QObject(parent), timer_([this] {
  ++tick_;
  Q_EMIT tickChanged();
  run();
}) {
  position = playerPosition;
}

void TimedIndex::setLines(LyricLines* l) {
  if (l == lines_) return;
  disconnect(count_);
  lines_ = l;
  if (l) count_ = connect(l, &LyricLines::countChanged, this, &TimedIndex::countMoved);
  Q_EMIT linesChanged();
  if (complete_) run();
}

void TimedIndex::setPlaying(bool on) {
  if (on == playing_) return;
  playing_ = on;
  Q_EMIT playingChanged();
  if (complete_) run();
}

void TimedIndex::setPlayer(PlayerState* ps) {
  if (ps == player_) return;
  disconnect(seeked_);
  player_ = ps;
  if (ps) seeked_ = connect(ps, &PlayerState::seeked, this, [this] { if (complete_) run(); });
  Q_EMIT playerChanged();
  if (complete_) run();
}

void TimedIndex::countMoved() {
  if (complete_) run();
}

void TimedIndex::componentComplete() {
  complete_ = true;
  run();
}

void TimedIndex::run() {
  timer_.stop();
  const std::span<const lyrics::Line> lines = lines_ ? lines_->lines() : std::span<const lyrics::Line>{};
  const nanoseconds at = position();
  const int raw = lyrics::Index(lines, at);
  const int picked = adjust ? adjust(lines, at, raw) : raw;
  if (picked != index_) {
    index_ = picked;
    Q_EMIT indexChanged();
  }
  if (!playing_) return;
  if (const auto wait = timedWait(lines, raw, at)) timer_.start(*wait);
}

}  // namespace vozo::app

#include "moc_timed_index.cpp"

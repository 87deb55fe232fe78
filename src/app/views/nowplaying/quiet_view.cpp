/*
 * Keeps the due comment current for a lyrics view. Signals from the app, the player, the lyrics
 * and the comments all lead to evaluate, which asks quietComment, publishes what differs and arms
 * the timer for the next change. Nothing is evaluated before the component is complete.
 */
#include "app/views/nowplaying/quiet_view.h"

#include "app/core/app.h"
#include "i18n/i18n.h"
#include "app/views/nowplaying/lyric_lines.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/nowplaying/timed_index.h"

namespace vozo::app {

using namespace std::chrono_literals;

QuietView::QuietView(QObject* parent) : QObject(parent), position(playerPosition), timer_([this] { evaluate(); }) {
  App* app = App::instance();
  // Without an app there is no track either, so evaluate returns at once.
  if (!app) return;
  track = app->ps()->track();
  connect(app, &App::settingsChanged, this, &QuietView::evaluate);
  connect(app->ps(), &PlayerState::playingChanged, this, &QuietView::evaluate);
  connect(app->ps(), &PlayerState::seeked, this, &QuietView::evaluate);
  connect(NpViews::of(*app), &NpViews::commentsRevChanged, this, &QuietView::evaluate);
}

void QuietView::setLines(LyricLines* l) {
  if (l == lines_) return;
  // The old lines must stop triggering evaluations of a view that no longer shows them.
  if (lines_) disconnect(lines_, nullptr, this, nullptr);
  lines_ = l;
  if (l) connect(l, &LyricLines::changed, this, &QuietView::evaluate);
  Q_EMIT linesChanged();
  if (complete_) evaluate();
}

void QuietView::componentComplete() {
  complete_ = true;
  evaluate();
}

void QuietView::evaluate() {
  App* app = App::instance();
  if (!app || !track || !complete_) return;
  ++evaluations_;
  const std::span<const lyrics::Line> lines = lines_ ? lines_->lines() : std::span<const lyrics::Line>{};
  const bool loaded = lines_ && lines_->loaded();
  result now;
  now.due = quietComment(NpViews::of(*app)->quiet, app->settings().hotComments, *track, lines, loaded, position(),
                         NpViews::of(*app)->comments);
  now.playing = app->ps()->playing();
  // The time left is part of the comparison, so a seek inside one slot still gets past here and
  // rearms the timer.
  if (last_ && *last_ == now) return;
  last_ = now;

  timer_.stop();
  const bool due = now.due.cm.has_value();
  // The comment is replaced only by another one, never cleared, and it is announced before quiet
  // turns true, so the card has its text when it appears.
  if (due && cm_ != now.due.cm) {
    cm_ = now.due.cm;
    Q_EMIT commentChanged();
  }
  if (due != quiet_) {
    quiet_ = due;
    Q_EMIT quietChanged();
  }
  // The extra 20 ms lands the next evaluation past the boundary, not just before it. While paused
  // no timer runs; playingChanged evaluates again on resume.
  if (now.playing && now.due.next > 0ns) timer_.start(now.due.next + 20ms);
}

QVariantMap QuietView::comment() const {
  if (!cm_) return {};
  return {{"id", QString::fromStdString(cm_->ID)},
          {"author", QString::fromStdString(cm_->Author)},
          {"avatarUrl", QString::fromStdString(cm_->AvatarURL)},
          {"text", QString::fromStdString(cm_->Text)},
          {"likes", static_cast<double>(cm_->Likes)},
          {"likesText", QString::fromStdString(i18n::Count(cm_->Likes))}};
}

QString QuietView::commentKey() const {
  if (!cm_) return {};
  // A comment without an id is told apart by its text, so that it still
  // springs in.
  return cm_->ID.empty() ? QStringLiteral("text:") + QString::fromStdString(cm_->Text)
                         : QStringLiteral("id:") + QString::fromStdString(cm_->ID);
}

}  // namespace vozo::app

#include "moc_quiet_view.cpp"

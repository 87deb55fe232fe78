/*
 * Mirrors the shared captions controller into one episode's pane. A revision signal leads to
 * update(), which compares each value with its cached copy and signals only those that moved,
 * while the caption lines go to a list made not to read the player's lyrics. A followed index gets
 * a hook over its line choice and runs again after the lines are set.
 */
#include "app/views/nowplaying/caption_view.h"

#include "app/core/app.h"
#include "app/core/captions.h"

namespace vozo::app {

CaptionView::CaptionView(QObject* parent) : QObject(parent), lines_(new LyricLines(this, false)) {
  App* app = App::instance();
  if (!app) return;
  captions_ = app->captions();
  if (const auto& t = app->ps()->track()) key_ = captionKey(*t);
  connect(captions_, &Captions::revChanged, this, &CaptionView::update);
  update();
}

void CaptionView::update() {
  if (!captions_) return;
  const QString key = QString::fromStdString(key_);
  if (const int s = captions_->paneState(key); s != state_) {
    state_ = s;
    Q_EMIT stateChanged();
  }
  if (const QString s = captions_->status(key); s != status_) {
    status_ = s;
    Q_EMIT statusChanged();
  }
  if (const bool w = captions_->working(); w != working_) {
    working_ = w;
    Q_EMIT workingChanged();
  }
  // The lines are the controller's while it follows this episode.
  const bool ours = !key_.empty() && captions_->program() == key_;
  // Revision -1 stands for lines that are not ours: when the controller moves to another episode,
  // a stored 4 becomes -1 and the list is emptied once.
  const int rev = ours ? captions_->linesRev() : -1;
  if (rev != linesRev_) {
    linesRev_ = rev;
    lines_->setLines(ours ? captions_->lines() : std::vector<lyrics::Line>{}, true);
  }
  // Needed even when the lines are unchanged, because the hook's answer also depends on
  // captionsWriting().
  if (index_) index_->run();
}

void CaptionView::follow(TimedIndex* index) {
  index_ = index;
  if (!index) return;
  QPointer<Captions> captions = captions_;
  index->adjust = [captions](std::span<const lyrics::Line> lines, std::chrono::nanoseconds at, int raw) {
    if (!captions || raw < 0 || raw >= static_cast<int>(lines.size())) return raw;
    // Silence inside what is written keeps the last line lit; past it, the
    // line waits for what is still being written.
    if (at >= lines[static_cast<size_t>(raw)].End && captions->captionsWriting(at)) return -1;
    return raw;
  };
  index->run();
}

}  // namespace vozo::app

#include "moc_caption_view.cpp"

/*
 * Keeps the artwork and the chosen pane in step with the loaded track. A track change runs
 * updateArt, which asks the cache for the picture and hands it to the record once it is there, and
 * then syncPane, which corrects the pane. The tint and backdrop come from the record's kept
 * artwork, while hasBitmap looks at the current track's own, so the two can differ during loading.
 */
#include "app/views/nowplaying/np_view_state.h"

#include "app/artwork/art_cache.h"
#include "app/core/app.h"
#include "app/core/comments.h"
#include "app/core/now_playing.h"
#include "app/views/nowplaying/np_views.h"

namespace vozo::app {

QColor towardWhite(const QColor& c, double f) {
  // Adding 0.5 rounds to nearest: 100 at f = 0.45 becomes 169.75 and is stored as 170. Alpha stays
  // as it was.
  const auto mix = [f](int v) { return static_cast<int>(v + (255 - v) * f + 0.5); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue()), c.alpha());
}

NpViewState::NpViewState(QObject* parent) : QObject(parent), app_(*App::instance()) {
  PlayerState* ps = app_.ps();
  NpViews* views = NpViews::of(app_);
  connect(ps, &PlayerState::trackChanged, this, [this] {
    updateArt();
    syncPane();
  });
  connect(app_.nowPlaying(), &NowPlaying::paneChanged, this, &NpViewState::syncPane);
  connect(&app_, &App::settingsChanged, this, &NpViewState::syncPane);
  connect(views, &NpViews::captionsRevChanged, this, &NpViewState::syncPane);
  updateArt();
  syncPane();
}

void NpViewState::updateArt() {
  const auto& track = app_.ps()->track();
  address_ = track ? track->Album.ImageURL : std::string();
  std::string key = address_.empty() ? std::string() : address_ + "#600";
  ArtworkPtr art;
  if (ArtCache* cache = app_.artCache(); cache && !key.empty()) {
    art = cache->watch(key, true, this, [this, key](const ArtworkPtr&) {
      // A picture can arrive after the track has changed; comparing its key with the current one
      // drops such late arrivals.
      if (key == key_) updateArt();
    });
  }
  key_ = key;
  art_ = art;
  // The previous picture stays while the new one loads.
  if (art_) {
    app_.nowPlaying()->keepArt(art_, key_);
  } else if (address_.empty()) {
    app_.nowPlaying()->keepArt(nullptr, {});
  }
  Q_EMIT artChanged();
}

bool NpViewState::hasBitmap() const { return art_ && art_->bmp; }

QString NpViewState::backdropKey() const {
  return app_.nowPlaying()->art() ? QString::fromStdString(app_.nowPlaying()->artKey()) : QString();
}

QColor NpViewState::tint() const {
  const auto& sticky = app_.nowPlaying()->art();
  if (!sticky || sticky->failed) return QColor(120, 120, 130);
  return sticky->tint;
}

QColor NpViewState::lightTint() const { return towardWhite(tint(), 0.45); }

void NpViewState::syncPane() {
  const auto& track = app_.ps()->track();
  if (!track) return;
  NpViews* views = NpViews::of(app_);
  CommentState::of(app_)->commentsFor(*track);
  const int p = views->normalize(app_.nowPlaying()->pane());
  // Written only when it differs, because setPane can signal paneChanged, which runs this method
  // again.
  if (p != app_.nowPlaying()->pane()) app_.nowPlaying()->setPane(p);
  // Away from pane 1 the queue's scroll position is forgotten, so returning to it jumps rather
  // than glides.
  if (p != 1) app_.nowPlaying()->setQueueAt(-1);
}

}  // namespace vozo::app

#include "moc_np_view_state.cpp"

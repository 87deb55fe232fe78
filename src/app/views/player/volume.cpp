/*
 * Gives the player views one object per App for volume, transport and bar visibility. Commands go
 * to the player, the shell or the now-playing view, and those that need a player do nothing
 * without one. State flows back through signals: the constructor forwards those of the settings,
 * the shell and the player state as the object's own. Scroll input is first reduced to a
 * scrollDelta, so wheels and touchpads share one path to the volume.
 */
#include "app/views/player/volume.h"

#include <QPointer>
#include <QQmlEngine>
#include <QWheelEvent>

#include <algorithm>

#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "app/core/player_state.h"
#include "app/core/shell.h"
#include "player/player.h"
#include "app/views/player/scrub.h"

namespace vozo::app {

QString volumeIcon(double level) {
  // Upper bounds belong to the lower step: 0.33 is still volume-1, 0.34 is volume-2.
  if (level <= 0.001) return QStringLiteral("volume-x");
  if (level <= 0.33) return QStringLiteral("volume-1");
  if (level <= 0.66) return QStringLiteral("volume-2");
  return QStringLiteral("volume");
}

scrollDelta scrollDeltaOf(QPointF pixelDelta, QPointF angleDelta, bool momentum) {
  scrollDelta d;
  d.momentum = momentum;
  // Pixel deltas win when present and keep their size. A wheel has only its direction kept, so an
  // angle of 120 becomes -1 however far it turned.
  if (!pixelDelta.isNull()) {
    d.precise = true;
    d.dx = -pixelDelta.x();
    d.dy = -pixelDelta.y();
    return d;
  }
  const auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
  d.dx = -sign(angleDelta.x());
  d.dy = -sign(angleDelta.y());
  return d;
}

scrollDelta scrollDeltaOf(const QWheelEvent& e) {
  return scrollDeltaOf(e.pixelDelta(), e.angleDelta(), e.phase() == Qt::ScrollMomentum);
}

double scrolledVolume(double volume, const scrollDelta& d) {
  double step = 0;
  // Signs were flipped in scrollDeltaOf, so the subtraction below makes an upward scroll louder:
  // 40 px up is -40, a step of -0.1, and 0.5 becomes 0.6. One wheel event moves it by 0.03.
  if (d.precise) step = d.dy / 400;
  else if (d.dy > 0) step = 0.03;
  else if (d.dy < 0) step = -0.03;
  return std::clamp(volume - step, 0.0, 1.0);
}

PlayerViews::PlayerViews(App& app)
    : app_(app), barScrub_(new ScrubState(this)), npScrub_(new ScrubState(this)) {
  // Both scrubs follow the same position but hold their own value, so dragging one leaves the
  // other with playback. The player state and the shell must exist by now, as they are used at
  // once.
  barScrub_->watch(*app.ps());
  npScrub_->watch(*app.ps());
  connect(&app, &App::settingsChanged, this, &PlayerViews::smokeChanged);
  connect(app.shell(), &Shell::playbarVisibleChanged, this, &PlayerViews::playbarChanged);
  // One transportChanged stands for all three, since the queue, the repeat mode and the track each
  // bear on whether there is a next track.
  for (auto signal : {&PlayerState::queueChanged, &PlayerState::repeatChanged, &PlayerState::trackChanged})
    connect(app.ps(), signal, this, &PlayerViews::transportChanged);
}

bool PlayerViews::smoke() const { return app_.settings().smoke; }

PlayerViews::~PlayerViews() = default;

PlayerViews* PlayerViews::of(App& app) {
  // A child of the record, so it ends with it.
  auto* found = app.findChild<PlayerViews*>(QString(), Qt::FindDirectChildrenOnly);
  if (found) return found;
  auto* made = new PlayerViews(app);
  // Without the parent the search above would miss it, and each call would make another object.
  made->setParent(&app);
  return made;
}

PlayerViews* PlayerViews::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  PlayerViews* v = of(*a);
  // The App owns the object as its child, so the QML engine must not delete it as well.
  QQmlEngine::setObjectOwnership(v, QQmlEngine::CppOwnership);
  return v;
}

void PlayerViews::setVolumeOpen(bool on) {
  if (on == volumeOpen_) return;
  volumeOpen_ = on;
  Q_EMIT volumeOpenChanged();
}

void PlayerViews::toggleMute() {
  const double v = app_.volume();
  double next;
  // The same bound as volumeIcon's muted glyph. The level is remembered before it drops to 0.
  if (v > 0.001) {
    mutedFrom = v;
    next = 0;
  } else {
    next = std::max(mutedFrom, 0.5);
  }
  app_.setVolume(next);
}

bool PlayerViews::scrollVolume(QPointF pixelDelta, QPointF angleDelta) {
  return scrollVolume(scrollDeltaOf(pixelDelta, angleDelta, false));
}

bool PlayerViews::scrollVolume(const scrollDelta& d) {
  app_.setVolume(scrolledVolume(app_.volume(), d));
  return true;
}

bool PlayerViews::hasNextNow() const {
  const auto& p = app_.pl();
  if (!p) return false;
  const auto [order, at] = p->PlayOrder();
  return hasNext(static_cast<int>(p->Repeat()), at, order.size());
}

bool PlayerViews::episode() const {
  const auto& p = app_.pl();
  const auto t = p ? p->Current() : std::nullopt;
  // A track counts as an episode when it carries a show id; no player or no track gives false.
  return t && !t->ShowID.empty();
}

bool PlayerViews::playbarVisible() const { return app_.shell()->playbarVisible(); }

void PlayerViews::setPlaybarVisible(bool on) { app_.shell()->setPlaybarVisible(on); }

bool PlayerViews::takeSnap() {
  // Read and cleared in one go, so a snap is handed out once and the next call gets false unless
  // it was set again.
  const bool snap = app_.shell()->playbarSnap();
  app_.shell()->setPlaybarSnap(false);
  return snap;
}

void PlayerViews::setPlaybarHover(bool on) {
  if (on == playbarHover_) return;
  playbarHover_ = on;
  // Hover shares its signal with the bar's visibility, so listeners read both again.
  Q_EMIT playbarChanged();
}

QString PlayerViews::albumArt() const {
  const auto& p = app_.pl();
  const auto t = p ? p->Current() : std::nullopt;
  return t ? QString::fromStdString(t->Album.ImageURL) : QString();
}

void PlayerViews::prev() {
  if (const auto& p = app_.pl()) p->Prev();
}
void PlayerViews::togglePlay() {
  if (const auto& p = app_.pl()) p->TogglePlay();
}
void PlayerViews::next() {
  if (const auto& p = app_.pl()) p->Next();
}
void PlayerViews::toggleShuffle() {
  if (const auto& p = app_.pl()) p->ToggleShuffle();
}
void PlayerViews::cycleRepeat() {
  if (const auto& p = app_.pl()) p->CycleRepeat();
}

void PlayerViews::openQueue() {
  if (!app_.pl() || !app_.pl()->Current()) return;
  // The pane is chosen before opening, so the view doesn't open on the previous one.
  app_.nowPlaying()->setPane(1);
  app_.nowPlaying()->setOpen(true);
}

void PlayerViews::openEpisode() {
  if (!app_.pl() || !app_.pl()->Current()) return;
  app_.nowPlaying()->setPane(app_.settings().lyricsStage ? 2 : 0);
  app_.nowPlaying()->setOpen(true);
}

void PlayerViews::collapse() {
  setVolumeOpen(false);
  app_.shell()->setBarExpanded(false);
}

QVariantMap PlayerViews::subtitle(const QString& err, bool loading, const QString& album,
                                  const QString& artists) const {
  // The method's own name hides the struct here, hence the app:: prefix.
  const app::subtitle s = subtitleOf(err, loading, album, artists);
  return {{QStringLiteral("text"), s.text}, {QStringLiteral("error"), s.error}};
}

}  // namespace vozo::app

#include "moc_volume.cpp"

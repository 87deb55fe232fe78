/*
 * Holds the state that the now-playing views share and exposes the geometry functions to QML.
 * Signals from the player, settings, sources, captions and comments each lead to an update method
 * that recomputes its value, compares it with the stored one and signals only on a difference. The
 * pane shown here is the record's pane after normalizing; this object does not write the
 * correction back, which NpViewState::syncPane does. The constructor also gives the record its tab
 * list and pane chooser.
 */
#include "app/views/nowplaying/np_views.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

#include "app/kit/small_pieces.h"
#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/captions.h"
#include "app/core/comments.h"
#include "app/core/now_playing.h"
#include "app/core/radio.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "app/views/nowplaying/np_view_state.h"

namespace vozo::app {

NpViews::NpViews(App& app) : app_(app) {
  PlayerState* ps = app.ps();
  connect(ps, &PlayerState::trackChanged, this, [this] {
    updateTabs();
    updatePane();
  });
  connect(app.nowPlaying(), &NowPlaying::paneChanged, this, &NpViews::updatePane);
  connect(&app, &App::settingsChanged, this, &NpViews::updatePane);
  // A source's capabilities can change under the same track.
  connect(app.sources(), &Sources::librariesChanged, this, [this] {
    updateTabs();
    updatePane();
  });
  connect(app.captions(), &Captions::revChanged, this, &NpViews::bumpCaptions);
  // The quiet-parts card reads the most liked of the held comments.
  connect(CommentState::of(app), &CommentState::revChanged, this, [this] {
    const CommentState* cs = CommentState::of(app_);
    comments.track = cs->track();
    // The comments are copied by value, so the quiet-parts card does not depend on the pointers
    // that topComments returns.
    comments.list.clear();
    for (const music::Comment* c : cs->topComments()) comments.list.push_back(*c);
    bumpComments();
  });
  connect(ps, &PlayerState::streamChanged, this, &NpViews::updateStream);
  connect(ps, &PlayerState::radioChanged, this, &NpViews::updateRadio);
  updateTabs();
  updatePane();
  updateStream();
  updateRadio();
  // Ctrl with a digit picks among these tabs, as a click on one would. The
  // record outlives this object's end, so it holds it weakly.
  app.nowPlaying()->setTabs([views = QPointer<NpViews>(this)] {
    std::vector<int> panes;
    if (views) {
      for (const npTab& t : views->tabs_) panes.push_back(t.pane);
    }
    return panes;
  });
  // Captures the application rather than this object, so the chooser does not depend on this
  // object's lifetime.
  app.nowPlaying()->setPaneChooser([&app](int pane) { app::choosePane(app, pane); });
}

// One instance per App, found again as its direct child. It becomes findable only at setParent,
// after its constructor has finished, so a call to of() from within that constructor would make a
// second one.
NpViews* NpViews::of(App& app) {
  auto* found = app.findChild<NpViews*>(QString(), Qt::FindDirectChildrenOnly);
  if (found) return found;
  auto* made = new NpViews(app);
  made->setParent(&app);
  return made;
}

NpViews* NpViews::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  NpViews* v = of(*a);
  // The App parent deletes this object. Without the explicit ownership the QML engine would take
  // the singleton as its own and delete it too.
  QQmlEngine::setObjectOwnership(v, QQmlEngine::CppOwnership);
  return v;
}

// Without captions on the record, speech and captionsOn keep their defaults. Tabs and normalizing
// both draw on these facts, which keeps the two consistent.
paneFacts NpViews::facts() const {
  paneFacts f;
  if (const Captions* c = app_.captions()) {
    f.speech = c->captionsShown();
    f.captionsOn = c->captionsOn();
  }
  f.lyricsStage = app_.settings().lyricsStage;
  f.comments = offersComments(app_, app_.ps()->track());
  return f;
}

int NpViews::normalize(int pane) const { return normalizePaneFor(app_.ps()->track(), pane, facts()); }

int NpViews::captionsRev() const { return app_.captions() ? app_.captions()->rev() : 0; }

void NpViews::bumpCaptions() {
  Q_EMIT captionsRevChanged();
  // The tab list and the pane follow caption availability at once, not only
  // at the next track.
  updateTabs();
  updatePane();
}

void NpViews::bumpComments() {
  ++commentsRev_;
  Q_EMIT commentsRevChanged();
}

void NpViews::updatePane() {
  // layoutKind is computed from pane_, so the old value has to be taken before pane_ changes. Two
  // panes may share a layout kind, in which case only paneChanged goes out.
  const int before = layoutKind();
  const int p = normalize(app_.nowPlaying()->pane());
  const QString key = paneKeyOf(p, app_.ps()->track());
  if (p != pane_) {
    pane_ = p;
    Q_EMIT paneChanged();
    if (layoutKind() != before) Q_EMIT layoutKindChanged();
  }
  // Checked apart from the pane, because the key also depends on the track and can change while
  // the pane stays.
  if (key != paneKey_) {
    paneKey_ = key;
    Q_EMIT paneKeyChanged();
  }
}

void NpViews::updateTabs() {
  std::vector<npTab> now = npTabsFor(app_.ps()->track(), facts());
  // An equal list is left alone, so a track change with the same tabs does not make QML rebuild
  // them.
  if (now == tabs_) return;
  tabs_ = std::move(now);
  Q_EMIT tabsChanged();
}

QVariantList NpViews::tabsList() const {
  QVariantList list;
  for (const npTab& t : tabs_) list.append(QVariantMap{{"pane", t.pane}, {"label", t.label}});
  return list;
}

void NpViews::updateStream() {
  const bool on = losslessStream(app_.ps()->stream());
  if (on == lossless_) return;
  lossless_ = on;
  Q_EMIT losslessChanged();
}

void NpViews::updateRadio() {
  const QString name = QString::fromStdString(radioLabel(app_.ps()->radio()));
  if (name == radioName_) return;
  radioName_ = name;
  Q_EMIT radioNameChanged();
}

QColor NpViews::towardWhite(const QColor& c, double f) const { return app::towardWhite(c, f); }

void NpViews::choosePane(int pane) { app::choosePane(app_, pane); }

double NpViews::radius(double r, double s, double t, bool still, const QRectF& from) const {
  // Only the width of the start rectangle matters; at 0 or less npRadiusAt falls back to 44, the
  // size npFromRect uses for a missing cover.
  return npRadiusAt(r, s, t, still, from.width());
}

QVariantMap NpViews::morph(const QRectF& own, const QRectF& from, double t, bool still) const {
  const morphPose m = npMorphAt(own, from, t, still);
  return {{"dx", m.dx}, {"dy", m.dy}, {"scale", m.scale}};
}

QVariantMap NpViews::clip(const QRectF& from, double w, double h, double t, double shift) const {
  const clipInsets c = npClipAt(from, w, h, t, shift);
  return {{"on", c.on}, {"top", c.top}, {"right", c.right}, {"bottom", c.bottom}, {"left", c.left}, {"radius", c.radius}};
}

QString NpViews::leaveText(const QString& name) const {
  return QString::fromStdString(fillName(i18n::T("Leave %s"), name.toStdString()));
}

QString NpViews::remaining(bool loading, double posMs, double durMs) const {
  if (loading) return QString::fromStdString(i18n::T("Buffering…"));
  // Milliseconds become seconds: 170000 of 200000 leaves 30. A position past the end, or an
  // unknown duration of 0, gives 0 instead of a negative time.
  const auto left = std::chrono::duration<double>(std::max(durMs - posMs, 0.0) / 1000);
  return QStringLiteral("-") + QString::fromStdString(kit::clock(left));
}

}  // namespace vozo::app

#include "moc_np_views.cpp"

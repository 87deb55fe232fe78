/*
 * Holds the wall's offsets and song key in a child of the application, so they outlive the plane
 * that moves them. C++ and QML share one object, since create goes through init, and the setters
 * signal only real changes.
 */
#include "app/views/nowplaying/wall_state.h"

#include <QQmlEngine>

#include "app/core/app.h"
#include "player/player.h"
#include "app/views/nowplaying/wall.h"

namespace vozo::app {

WallState::WallState(App& app) : QObject(&app), app_(app) {
  unixNow = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  };
}

WallState* WallState::init(App& app) {
  // The constructor makes the state a direct child of app, which is how later calls find it.
  auto* found = app.findChild<WallState*>(QString(), Qt::FindDirectChildrenOnly);
  return found ? found : new WallState(app);
}

WallState* WallState::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  WallState* s = init(*a);
  // The application owns the object as its parent; without this the QML engine would take
  // ownership and could delete it.
  QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
  return s;
}

#define VOZO_WALL_SETTER(name, field, signal) \
  void WallState::name(decltype(field) v) {   \
    if (field == v) return;                   \
    field = v;                                \
    Q_EMIT signal();                          \
  }
VOZO_WALL_SETTER(setOff, off_, offChanged)
VOZO_WALL_SETTER(setPan, pan_, panChanged)
VOZO_WALL_SETTER(setShown, shown_, shownChanged)
#undef VOZO_WALL_SETTER

void WallState::setTrack(const QString& key) {
  if (track_ == key) return;
  track_ = key;
  Q_EMIT trackChanged();
}

double WallState::cardHeight(double h) const { return wallPaneFor(h).card; }
double WallState::wallTop(double h) const { return wallPaneFor(h).wallTop; }
double WallState::coverSide(double h) const { return wallPaneFor(h).cover; }

}  // namespace vozo::app

#include "moc_wall_state.cpp"

#include "views/nowplaying/wall_state.h"

#include <QQmlEngine>

#include "core/app.h"
#include "lyrics/lyrics.h"
#include "player/player.h"
#include "views/nowplaying/wall.h"

namespace vozo::app {

WallState::WallState(App& app) : QObject(&app), app_(app) {
  unixNow = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  };
  connect(app.ps(), &PlayerState::lyricsRevChanged, this, &WallState::lyricsChanged);
  connect(app.ps(), &PlayerState::trackChanged, this, &WallState::lyricsChanged);
}

WallState* WallState::init(App& app) {
  auto* found = app.findChild<WallState*>(QString(), Qt::FindDirectChildrenOnly);
  return found ? found : new WallState(app);
}

WallState* WallState::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  WallState* s = init(*a);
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

QStringList WallState::lyricTexts() const {
  QStringList out;
  if (!app_.pl()) return out;
  for (const lyrics::Line& l : app_.pl()->Lyrics().first) out << QString::fromStdString(l.Text);
  return out;
}

QString WallState::lyricLang() const {
  if (!app_.pl()) return {};
  return QString::fromStdString(lyrics::Lang(app_.pl()->Lyrics().first));
}

int WallState::lyricAt(double posMs) const {
  if (!app_.pl()) return -1;
  const auto at = std::chrono::duration_cast<lyrics::Span>(std::chrono::duration<double, std::milli>(posMs));
  return lyrics::Index(app_.pl()->Lyrics().first, at);
}

double WallState::cardHeight(double h) const { return wallPaneFor(h).card; }
double WallState::wallTop(double h) const { return wallPaneFor(h).wallTop; }
double WallState::coverSide(double h) const { return wallPaneFor(h).cover; }

}  // namespace vozo::app

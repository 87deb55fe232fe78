/*
 * Keeps the state behind the big cover and turns gestures into track changes. Touchpad events add
 * up in wheel() until endSwipe() judges the sum and signals either a throw or a return to rest;
 * thrown() then moves the player. Track changes come back through remember(), which works out the
 * direction and signals a new key, and the new cover collects its entry offset with takeEnter().
 * Free functions hold the thresholds and the tilt matrix, and a small painted item draws the box
 * for missing artwork.
 */
#include "app/views/nowplaying/np_cover.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

#include <cmath>
#include <limits>

#include "app/core/app.h"
#include "player/player.h"
#include "app/kit/paint.h"

namespace vozo::app {

using namespace std::chrono_literals;

// In an order of 5, going from 4 to 0 is forward and from 0 to 4 backward. With two tracks each
// step joins both ends, so the plain comparison decides and 1 to 0 is backward.
int coverDirection(int64_t n, int64_t at, int64_t p) {
  if (n > 2) {
    if (p == n - 1 && at == 0) return 1;
    if (p == 0 && at == n - 1) return -1;
  }
  return at < p ? -1 : 1;
}

// Moving left is negative and means next. At size 400 the limit is 120 px: -130 gives 1, 130 gives
// -1, and exactly 120 puts the cover back.
int letSwipeGo(double swipe, double size) {
  if (swipe < -0.3 * size) return 1;
  if (swipe > 0.3 * size) return -1;
  return 0;
}

int dragThrow(double x, double size) {
  if (x < -0.4 * size) return 1;
  if (x > 0.4 * size) return -1;
  return 0;
}

// The factors apply to a point from last to first: centre to the origin, scale, tilt, perspective,
// then back. The perspective entry makes w equal 1 - z/900, so a point 90 px nearer is divided by
// 0.9 and drawn about 1.11 times larger. Clearing the depth row leaves w alone, so the tilt still
// shows.
QMatrix4x4 coverPose(double w, double h, double scale, double tiltX, double tiltY) {
  QMatrix4x4 m;
  m.translate(w / 2, h / 2);
  if (std::fabs(tiltX) + std::fabs(tiltY) > 0.05) {
    QMatrix4x4 perspective;
    perspective(3, 2) = -1.0f / 900;
    m *= perspective;
    m.rotate(tiltY, 1, 0, 0);
    m.rotate(tiltX, 0, 1, 0);
  }
  m.scale(scale, scale);
  m.translate(-w / 2, -h / 2);
  // Flat on the screen: a corner tilted toward the viewer would otherwise
  // leave the scene's depth range and be cut off.
  m.setRow(2, QVector4D(0, 0, 0, 0));
  return m;
}

NpCoverState::NpCoverState(App& app)
    : app_(app),
      swipeEnd_([this] {
        if (swipe_ != 0) endSwipe();
      }),
      retro_(QStringLiteral("qrc:/qt-project.org/imports/Vozo/RetroPlayer.qml")) {
  connect(app.ps(), &PlayerState::trackChanged, this, &NpCoverState::remember);
  connect(&app, &App::settingsChanged, this, &NpCoverState::playerStyleChanged);
  remember();
}

NpCoverState* NpCoverState::of(App& app) {
  auto* found = app.findChild<NpCoverState*>(QString(), Qt::FindDirectChildrenOnly);
  if (found) return found;
  auto* made = new NpCoverState(app);
  made->setParent(&app);
  return made;
}

NpCoverState* NpCoverState::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  NpCoverState* s = of(*a);
  // The object is a child of the App, so the QML engine must not delete it as its own.
  QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
  return s;
}

// The generation lets the key change while the track stays the same, which is how a cover is
// rebuilt in place.
QString NpCoverState::key() const { return id() + QChar(0) + QString::number(gen_); }

QString NpCoverState::playerStyle() const { return QString::fromStdString(app_.settings().playerStyle); }

void NpCoverState::setRetroPlayer(const QUrl& u) {
  if (u == retro_) return;
  retro_ = u;
  Q_EMIT playerStyleChanged();
}

void NpCoverState::remember() {
  const auto& t = app_.ps()->track();
  if (!t) {
    // Only id_ is cleared; track_ stays, so if the same track returns, the key is signalled again
    // but the direction is not recomputed.
    if (id_.empty()) return;
    id_.clear();
    Q_EMIT keyChanged();
    return;
  }
  const std::string key = t->Source + '\0' + t->ID;
  if (key != track_) {
    int64_t at = 0, n = 0;
    if (const auto& pl = app_.pl()) {
      at = pl->PlayOrder().second;
      n = static_cast<int64_t>(pl->PlayOrder().first.size());
    }
    // A nonzero enter_ marks a throw still waiting for its new cover. That cover flies in from its
    // offset, so it gets no direction.
    if (!track_.empty() && enter_ == 0) {
      dir_ = coverDirection(n, at, at_);
      wasFlung_ = false;
    } else {
      dir_ = 0;
      wasFlung_ = enter_ != 0;
    }
    track_ = key;
    at_ = at;
  } else if (t->ID == id_) {
    return;
  }
  id_ = t->ID;
  Q_EMIT keyChanged();
}

// Reading clears the offset, so one throw serves one cover.
double NpCoverState::takeEnter() {
  const double e = enter_;
  if (e != 0) {
    enter_ = 0;
    Q_EMIT enterChanged();
  }
  return e;
}

void NpCoverState::bumpGen() {
  ++gen_;
  Q_EMIT keyChanged();
}

void NpCoverState::thrown(int d, double travel) {
  wasFlung_ = true;
  // Set before the player moves, because remember() looks at enter_ to tell a throw from a plain
  // change. A throw to the next track with travel 500 enters from +500, the side opposite to the
  // swipe.
  enter_ = d * travel;
  Q_EMIT enterChanged();
  const auto& pl = app_.pl();
  if (!pl) {
    bumpGen();
    return;
  }
  const auto before = pl->Current();
  if (d > 0)
    pl->Next();
  else
    pl->Prev();
  // If the player stays put, no track change would replace the cover that has flown off, so the
  // generation does it.
  if (sameTrack(pl->Current(), before)) bumpGen();
}

bool NpCoverState::wheel(double dx, double dy, bool precise, bool momentum, bool throwPending, double size) {
  if (!precise || throwPending) return false;
  // Momentum arrives after the fingers lift, so it ends an open swipe instead of adding to it.
  if (momentum) {
    if (swipe_ != 0) endSwipe();
    return decided_;
  }
  // A mostly vertical scroll belongs to the page until a swipe has begun.
  if (swipe_ == 0 && std::fabs(dy) >= std::fabs(dx)) return false;
  decided_ = false;
  swipe_ -= dx;
  swipeSize_ = size;
  Q_EMIT swipeChanged();
  // The cover gets the damped offset while swipe_ keeps the raw sum, which is what endSwipe()
  // judges.
  Q_EMIT swipeTo(rubberBand(swipe_, -size / 2, size / 2, size));
  swipeEnd_.start(140ms);
  return true;
}

void NpCoverState::endSwipe() {
  swipeEnd_.stop();
  // Judged before the sum is cleared; swipe_ is already 0 when the signals go out.
  const int d = letSwipeGo(swipe_, swipeSize_);
  swipe_ = 0;
  decided_ = true;
  Q_EMIT swipeChanged();
  if (d != 0)
    Q_EMIT throwTo(d);
  else
    Q_EMIT swipeTo(0);
}

// Sends neither swipeTo nor throwTo, as no cover is left to act on them.
void NpCoverState::dropSwipe() {
  swipeEnd_.stop();
  if (swipe_ == 0) return;
  swipe_ = 0;
  Q_EMIT swipeChanged();
}

void NpCoverState::dragPress(double x) { drag_.press(app_.clock(), static_cast<float>(x)); }

double NpCoverState::dragMove(double x) {
  const auto d = drag_.move(app_.clock(), static_cast<float>(x));
  // NaN keeps "not yet a drag" apart from a real offset of 0, reached when the pointer returns to
  // its start.
  return d ? *d : std::numeric_limits<double>::quiet_NaN();
}

double NpCoverState::dragRelease() {
  const auto r = drag_.release(app_.clock());
  return r ? r->velocity : 0;
}

NpNoArt::NpNoArt(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void NpNoArt::setRadius(qreal r) {
  if (r == radius_) return;
  radius_ = r;
  update();
  Q_EMIT radiusChanged();
}

void NpNoArt::paint(QPainter* p) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  p->setRenderHint(QPainter::Antialiasing);
  // The gradient line of a 160° gradient: through the centre, pointing down
  // and a little right, long enough to reach both far corners.
  const double a = 160 * M_PI / 180;
  // The angle runs clockwise from up and y grows downward, hence the minus: about (0.342, 0.940).
  // A 100 by 100 box then gives a half length of about 64.1.
  const QPointF dir(std::sin(a), -std::cos(a));
  const double half = (std::fabs(box.width() * dir.x()) + std::fabs(box.height() * dir.y())) / 2;
  QLinearGradient g(box.center() - dir * half, box.center() + dir * half);
  const QColor from("#54545c"), to("#26262c");
  constexpr int kStops = 8;
  // The gradient blends plainly between stops, so nine samples keep it close to the Oklab mix.
  for (int i = 0; i <= kStops; i++) g.setColorAt(double(i) / kStops, mixOklab(from, to, double(i) / kStops));
  const qreal r = std::min(radius_, std::min(box.width(), box.height()) / 2);
  p->setPen(Qt::NoPen);
  p->setBrush(g);
  p->drawRoundedRect(box, r, r);
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(QColor(255, 255, 255, 18), 1));
  // Inset by half the pen's width so the 1 px line lies wholly inside the box, with the radius
  // reduced to match.
  p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(r - 0.5, 0), std::max<qreal>(r - 0.5, 0));
}

}  // namespace vozo::app

#include "moc_np_cover.cpp"

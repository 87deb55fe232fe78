/*
 * Runs an endless plane of liked songs that the user drags, scrolls, steps or spins. Positions are
 * counted in cells: target_ is where the plane is heading, x_ and y_ hold where it is shown, and
 * LikedCanvasState, a child of App, keeps the place after the page closes. Each change of x_ or y_
 * runs placeSlots(), which assigns cells to a limited pool of slots, and rested() plays a spun
 * song once both axes stop. A new liked list comes in through rebuild(). Nothing is laid out
 * before componentComplete().
 */
#include "app/views/browse/liked_canvas.h"

#include <QCursor>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <random>

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/player_state.h"
#include "app/core/song_menu.h"
#include "app/kit/kit.h"
#include "app/kit/motion_value.h"
#include "app/kit/tables.h"
#include "app/views/player/volume.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

namespace {

// A plain wheel notch moves the plane as far as a page's wheel would.
constexpr double kNotch = 100;
// Below this many songs held, the canvas asks for the next page.
constexpr size_t kEnough = 60;

// Falls back to the current library when the route's source has none; the result may be null,
// which rebuild() checks for.
Library* shownLibrary(App& a) {
  Library* lib = a.sources()->libOf(a.router().shown().src);
  return lib != nullptr ? lib : a.sources()->current();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

LikedCanvasState::LikedCanvasState(App& app) : QObject(&app) {
  // Returns a number from 0 to n - 1, and 0 for any n below 2, where the distribution's range
  // would be empty or pointless. The generator sits behind a shared pointer so that copies of the
  // function continue one sequence.
  random = [gen = std::make_shared<std::mt19937>(std::random_device{}())](int n) {
    return n < 2 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(*gen);
  };
}

// Looks for an existing direct child first, so QML's create() and the canvas constructor get the
// same state object for an App.
LikedCanvasState* LikedCanvasState::init(App& app) {
  auto* found = app.findChild<LikedCanvasState*>(QString(), Qt::FindDirectChildrenOnly);
  return found ? found : new LikedCanvasState(app);
}

LikedCanvasState* LikedCanvasState::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  LikedCanvasState* s = init(*a);
  // App is the parent and deletes the state, so the QML engine must not own it as well.
  QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
  return s;
}

void LikedCanvasState::setPos(QPointF p) {
  if (p == pos_) return;
  pos_ = p;
  Q_EMIT posChanged();
}

void LikedCanvasState::setSpin(bool on) {
  if (on == spin_) return;
  spin_ = on;
  Q_EMIT spinChanged();
}

QVariantMap LikedCanvasState::metrics(double width) const {
  const canvasSizes m = canvasMetrics(width);
  return {{"slot", m.slot}, {"gap", m.gap}, {"pitch", m.pitch}};
}

int CanvasSlots::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

// Column and row are answered even without songs. With an empty list the song index is -1 and the
// remaining roles are invalid, which also keeps canvasTrackIndex from being called with a count of
// zero.
QVariant CanvasSlots::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const canvasCell& c = cells_[index.row()];
  if (role == Col) return c.wc;
  if (role == Row) return c.wr;
  const int n = list_ ? static_cast<int>(list_->size()) : 0;
  if (n == 0) return role == Index ? QVariant(-1) : QVariant();
  const int i = canvasTrackIndex(c.wc, c.wr, n);
  const music::Track& t = (*list_)[i];
  switch (role) {
    case Index: return i;
    case Name: return q(t.Name);
    case Artists: return q(t.ArtistNames());
    case Image: return q(t.Album.ImageURL);
    case Unavailable: return t.Unavailable;
    default: return {};
  }
}

QHash<int, QByteArray> CanvasSlots::roleNames() const {
  return {{Col, "col"},         {Row, "row"},         {Index, "song"},           {Name, "name"},
          {Artists, "artists"}, {Image, "image"},     {Unavailable, "unavailable"}};
}

void CanvasSlots::place(canvasPool pool, double x, double y, const std::vector<music::Track>& list,
                        bool listChanged) {
  // Only the address is kept, so the caller's vector has to outlive this model or be replaced by a
  // later place().
  list_ = &list;
  const size_t size = static_cast<size_t>(pool.cols) * static_cast<size_t>(pool.rows);
  // Slots run row by row: with 4 columns, slot 6 is column 2, row 1. An empty pool has size 0, so
  // the division by cols is never reached.
  auto cellOf = [&](size_t k) {
    return pinnedCanvasCell(static_cast<int>(k) % pool.cols, static_cast<int>(k) / pool.cols, x, y, pool);
  };
  // A different pool shape changes what each slot number means, so everything is reset. The reset
  // makes views read all the data again, so listChanged needs no handling on this path.
  if (!(pool == pool_) || cells_.size() != size) {
    beginResetModel();
    pool_ = pool;
    cells_.resize(size);
    for (size_t k = 0; k < size; ++k) cells_[k] = cellOf(k);
    builds_ += static_cast<long long>(size);
    endResetModel();
    return;
  }
  for (size_t k = 0; k < size; ++k) {
    const canvasCell c = cellOf(k);
    // Most of a small move leaves a slot on its cell, and such slots stay silent. After a list
    // change the same cell may show another song, so every slot is announced.
    if (c == cells_[k] && !listChanged) continue;
    cells_[k] = c;
    ++builds_;
    const QModelIndex at = index(static_cast<int>(k));
    Q_EMIT dataChanged(at, at);
  }
}

LikedCanvas::LikedCanvas(QQuickItem* parent)
    : QQuickItem(parent), x_(new kit::MotionValue(this)), y_(new kit::MotionValue(this)) {
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
  setAcceptHoverEvents(true);
  setCursor(Qt::OpenHandCursor);
  app_ = App::instance();
  if (!app_) return;
  st_ = LikedCanvasState::init(*app_);
  lib_ = shownLibrary(*app_);
  const QPointF at = st_->pos();
  target_ = at;
  for (kit::MotionValue* v : {x_, y_}) {
    v->setCurve(kit::packageTables().motions.canvasGlide);
    // The record's clock, which tests hold still and move on.
    v->setClock([a = app_] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(a->clock().time_since_epoch());
    });
    connect(v, &kit::MotionValue::valueChanged, this, [this] {
      Q_EMIT planeChanged();
      placeSlots(false);
    });
    // Each axis reports rest on its own. resting_ turns the two reports into one change for the
    // whole plane; otherwise a spin could start its song when the first axis stops.
    connect(v, &kit::MotionValue::atRestChanged, this, [this] {
      const bool rest = atRest();
      if (rest == resting_) return;
      resting_ = rest;
      Q_EMIT atRestChanged();
      if (rest) rested();
    });
  }
  // Made here, not by QML: run starts them, so later targets animate.
  x_->run(at.x(), at.x());
  y_->run(at.y(), at.y());
  if (lib_) connect(lib_, &Library::likedRevChanged, this, &LikedCanvas::rebuild);
  connect(app_->ps(), &PlayerState::trackChanged, this, &LikedCanvas::updatePlaying);
  connect(st_, &LikedCanvasState::stepAsked, this, &LikedCanvas::step);
  connect(st_, &LikedCanvasState::spinAsked, this, &LikedCanvas::spin);
  connect(st_, &LikedCanvasState::spinChanged, this, [this] {
    Q_EMIT spinChanged();
    Q_EMIT dockChanged();
  });
}

LikedCanvas::~LikedCanvas() {
  // Leaving the page ends a spin unheard: the user went elsewhere.
  if (st_) st_->setSpin(false);
}

// Sizes and properties from QML are only settled by now, so complete_ holds back relayout(),
// rebuild() and placeSlots() until this point.
void LikedCanvas::componentComplete() {
  QQuickItem::componentComplete();
  complete_ = true;
  rebuild();
}

void LikedCanvas::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // A pure move of the item changes neither the pool nor the plane's offset.
  if (now.size() != before.size()) relayout();
}

void LikedCanvas::setWindowWidth(double w) {
  if (w == windowWidth_) return;
  windowWidth_ = w;
  // Cell sizes follow the window's width, not the item's own, and must be updated before the
  // signal and relayout() read them.
  m_ = canvasMetrics(w);
  Q_EMIT metricsChanged();
  relayout();
}

void LikedCanvas::relayout() {
  if (!complete_) return;
  // The pixel offset depends on the item's size and the metrics, so it changes here even though
  // the position in cells does not.
  Q_EMIT planeChanged();
  placeSlots(false);
}

void LikedCanvas::rebuild() {
  if (!complete_ || !lib_ || !app_) return;
  const Library& lib = *lib_;
  const bool fresh = list_ != lib.likedList;
  if (fresh) {
    list_ = lib.likedList;
    // What belongs to one built canvas starts afresh, at the stored place.
    // A spin that was gliding ends where it was going, with that song,
    // rather than in silence.
    const bool spun = pending_ >= 0 || st_->spin();
    pending_ = -1;
    st_->setSpin(false);
    setHovered(-1);
    // For a spin this is already its destination, since moveTo() stores the target as soon as the
    // glide begins. The spin was cleared above, so if the jump brings both axes to rest, rested()
    // finds nothing pending and the song is not started twice.
    const QPointF at = st_->pos();
    // During a press the drag goes on measuring from startPos_, so the plane is not moved under
    // the pointer.
    if (!pressed_) {
      setTarget(at);
      jump(at);
    }
    updatePlaying();
    if (spun) {
      const int i = canvasTrackIndex(static_cast<int>(roundHalfAway(at.x())), static_cast<int>(roundHalfAway(at.y())),
                                     count());
      if (usable(i)) play(i, true);
    }
  }
  // A few screens of songs are enough for an endless plane; pages are asked
  // one after another until they are held. Not while an error stands: each
  // failure changes the list's revision, which would ask again at once.
  const paged& p = lib.likedPaged;
  if (!list_.empty() && list_.size() < kEnough && p.more && !p.loading && p.err.empty()) {
    // Runs after the current signal has been handled, and Qt drops the call if the canvas is
    // destroyed first. The conditions are tested again inside because the list or its paging state
    // may have changed in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!lib_ || !app_) return;
          const paged& now = lib_->likedPaged;
          if (!lib_->likedList.empty() && lib_->likedList.size() < kEnough && now.more && !now.loading &&
              now.err.empty())
            app_->pageLoads()->loadLikedPage(lib_);
        },
        Qt::QueuedConnection);
  }
  // The slots take the new list before listChanged goes out, so its handlers already find the new
  // songs.
  placeSlots(fresh);
  if (fresh) Q_EMIT listChanged();
  Q_EMIT spinChanged();
  Q_EMIT dockChanged();
}

void LikedCanvas::placeSlots(bool listChanged) {
  if (!complete_) return;
  const canvasPool pool = canvasPoolSize(width(), height(), m_);
  // True for any change of the pool, a smaller one included.
  const bool grew = !(pool == pool_);
  pool_ = pool;
  const QPointF s = shown();
  slots_.place(pool_, s.x(), s.y(), list_, listChanged);
  if (grew) Q_EMIT poolChanged();
}

void LikedCanvas::updatePlaying() {
  int found = -1;
  if (app_) {
    if (const auto& t = app_->ps()->track()) {
      for (size_t i = 0; i < list_.size(); ++i) {
        // The id alone is not enough, since it is only matched within the same source. If a song
        // occurs twice, the first place wins; a song outside the list gives -1.
        if (list_[i].ID == t->ID && list_[i].Source == t->Source) {
          found = static_cast<int>(i);
          break;
        }
      }
    }
  }
  if (found == playing_) return;
  playing_ = found;
  Q_EMIT playingChanged();
  Q_EMIT dockChanged();
}

QPointF LikedCanvas::plane() const {
  const QPointF s = shown();
  const canvasOffset o = canvasPlaneOffset(width(), height(), m_, s.x(), s.y());
  return {o.x, o.y};
}

// Falls back to the target on an axis whose motion value holds nothing yet.
QPointF LikedCanvas::shown() const {
  const QVariant x = x_->value(), y = y_->value();
  return {x.isValid() ? x.toDouble() : target_.x(), y.isValid() ? y.toDouble() : target_.y()};
}

bool LikedCanvas::atRest() const { return x_->atRest() && y_->atRest(); }

bool LikedCanvas::spinning() const { return st_ && st_->spin(); }

// Takes the first that applies: the spin text, the hovered song, the playing song, the source's
// own title for its liked entry, then the built-in label. The bounds are checked because rebuild()
// swaps the list before updatePlaying() corrects playing_, and setHovered() can announce the dock
// in between.
QString LikedCanvas::dockTitle() const {
  if (spinning()) return q(i18n::T("Spinning…"));
  if (hovered_ >= 0 && hovered_ < count()) return q(list_[hovered_].Name);
  if (playing_ >= 0 && playing_ < count()) return q(list_[playing_].Name);
  if (lib_) {
    for (const music::NavItem& e : lib_->src->Info().Navigation)
      if (e.Builtin == "liked" && !e.Title.empty()) return q(e.Title);
  }
  const kit::builtinPage* page = kit::builtinPageOf("liked");
  return page ? q(i18n::T(page->label)) : QString();
}

QString LikedCanvas::dockSubtitle() const {
  const QString hint = q(i18n::T("Drag or scroll to drift · Click to preview"));
  if (spinning()) return hint;
  if (hovered_ >= 0 && hovered_ < count() && !list_[hovered_].ArtistNames().empty())
    return q(list_[hovered_].ArtistNames());
  if (playing_ >= 0 && playing_ < count() && !list_[playing_].ArtistNames().empty())
    return q(list_[playing_].ArtistNames());
  return hint;
}

// Uses the same clock as the motion values when there is an App, so drag speeds and glides agree
// on time. Only differences between readings matter.
std::chrono::nanoseconds LikedCanvas::now() const {
  if (app_) return std::chrono::duration_cast<std::chrono::nanoseconds>(app_->clock().time_since_epoch());
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

bool LikedCanvas::reduced() const { return kit::Kit::instance() && kit::Kit::instance()->reduceMotion(); }

bool LikedCanvas::usable(int index) const { return index >= 0 && index < count() && !list_[index].Unavailable; }

void LikedCanvas::setTarget(QPointF p) {
  if (p == target_) return;
  target_ = p;
  Q_EMIT targetChanged();
}

void LikedCanvas::store(QPointF p) {
  if (st_) st_->setPos(p);
}

// Leaves target_ alone, so callers set it themselves; otherwise later wheel and step moves would
// start from an old target.
void LikedCanvas::jump(QPointF p) {
  x_->jumpTo(p.x());
  y_->jumpTo(p.y());
}

// The curves go in before the targets, so that the new move uses them from its start.
void LikedCanvas::glide(QPointF p, const kit::motionSpec& m) {
  x_->setCurve(m);
  y_->setCurve(m);
  x_->setTarget(p.x());
  y_->setTarget(p.y());
}

// Stores the destination rather than the place on the way, so leaving the page in mid-glide brings
// the user back to where the plane was heading.
void LikedCanvas::moveTo(QPointF p, const kit::motionSpec& m) {
  setTarget(p);
  if (reduced()) jump(p);
  else glide(p, m);
  store(p);
}

// Only drops the song that was to play. The plane itself keeps gliding until the caller gives it
// another place.
void LikedCanvas::cancelSpin() {
  if (pending_ < 0 && !spinning()) return;
  pending_ = -1;
  if (st_) st_->setSpin(false);
  Q_EMIT spinChanged();
}

void LikedCanvas::rested() {
  store(shown());
  if (pending_ < 0 && !spinning()) return;
  // The pending song is taken out before the signals and play(), so a rest reported again from
  // inside them cannot play it twice. It may be -1, which usable() turns down.
  const int i = pending_;
  pending_ = -1;
  if (st_) st_->setSpin(false);
  Q_EMIT spinChanged();
  if (usable(i)) play(i, true);
}

void LikedCanvas::play(int index, bool skipping) {
  if (!app_ || !app_->pl() || index < 0 || index >= count()) return;
  if (skipping) app_->pl()->PlayQueue(list_, index);
  else app_->pl()->PlayTrack(list_, index);
}

// Finds the song under a point, or -1 over a gap. With a pitch of 120 and a slot of 100, 250
// pixels from the origin is 10 into column 2 and hits, while 230 is 110 into column 1 and misses.
// Floor is needed left of and above the origin: -10 belongs to column -1, where a cast alone would
// give 0.
int LikedCanvas::hit(QPointF p) const {
  const int n = count();
  if (n == 0 || m_.pitch <= 0) return -1;
  const QPointF o = plane();
  const double qx = p.x() - o.x(), qy = p.y() - o.y();
  const double c = std::floor(qx / m_.pitch), r = std::floor(qy / m_.pitch);
  if (qx - c * m_.pitch > m_.slot || qy - r * m_.pitch > m_.slot) return -1;
  return canvasTrackIndex(static_cast<int>(c), static_cast<int>(r), n);
}

bool LikedCanvas::scroll(QPointF pixelDelta, QPointF angleDelta, bool momentum) {
  return scroll(scrollDeltaOf(pixelDelta, angleDelta, momentum));
}

// Turns the event into cells: precise deltas are pixels, others are notches of kNotch pixels. At a
// pitch of 200, one notch moves the plane half a cell. An empty delta returns false and leaves a
// spin running.
bool LikedCanvas::scroll(const scrollDelta& d) {
  if (d.dx == 0 && d.dy == 0) return false;
  cancelSpin();
  const double px = d.precise ? 1 : kNotch;
  const QPointF by(d.dx * px / m_.pitch, d.dy * px / m_.pitch);
  if (!d.momentum && !reduced()) {
    // Quick events add up into one glide.
    const QPointF t = target_ + by;
    setTarget(t);
    glide(t, kit::packageTables().motions.canvasGlide);
    store(t);
  } else {
    // Momentum already arrives as a stream of small moves, so each is applied at once to the shown
    // place instead of starting a glide of its own.
    const QPointF p = shown() + by;
    jump(p);
    setTarget(p);
    store(p);
  }
  return true;
}

void LikedCanvas::step(int dx, int dy) {
  cancelSpin();
  // Steps count from the rounded target, so they end on whole cells and quick ones add up: from
  // 2.4, two steps right aim at 3 and then 4, even if the plane has not arrived.
  moveTo({roundHalfAway(target_.x()) + dx, roundHalfAway(target_.y()) + dy},
         kit::packageTables().motions.canvasStep);
}

void LikedCanvas::spin() {
  const int n = count();
  if (n == 0 || !st_) return;
  const QPointF s = shown();
  int col = static_cast<int>(roundHalfAway(s.x()));
  const int cy = static_cast<int>(roundHalfAway(s.y()));
  const auto& rnd = st_->random;
  const int h = rnd(2) == 0 ? -1 : 1;
  const int v = rnd(2) == 0 ? -1 : 1;
  // The spin goes 5 to 8 columns and 2 to 4 rows away, each in a random direction.
  col += h * (5 + rnd(4));
  const int row = cy + v * (2 + rnd(3));
  if (n > 1) {
    // Moves on column by column past the playing song and unavailable ones. After 8 misses it
    // takes the next column untested, so the spin always ends somewhere, and usable() has the last
    // word before playing.
    for (int tries = 0; tries < 8; ++tries) {
      const int i = canvasTrackIndex(col, row, n);
      if (i != playing_ && !list_[i].Unavailable) break;
      col += h;
    }
  }
  const int index = n < 2 ? 0 : canvasTrackIndex(col, row, n);
  const QPointF to(col, row);
  // With reduced motion there is no glide to wait for, so pending_ stays unset and the song is
  // started here instead of in rested().
  if (reduced()) {
    cancelSpin();
    moveTo(to, kit::packageTables().motions.canvasIntro);
    // Played at once, but never a song that cannot play.
    if (usable(index)) play(index, true);
    return;
  }
  // Set before moveTo(), so that rested() finds the song even if the plane comes to rest at once.
  // A second spin simply replaces the first one's song.
  pending_ = index;
  st_->setSpin(true);
  Q_EMIT spinChanged();
  moveTo(to, kit::packageTables().motions.canvasIntro);
}

QVariantList LikedCanvas::menuFor(int index) {
  if (!app_ || index < 0 || index >= count()) return {};
  return app_->songMenu()->build(list_[index], "");
}

void LikedCanvas::pickMenu(int act) {
  if (app_) app_->songMenu()->pick(act);
}

void LikedCanvas::setHovered(int i) {
  if (i == hovered_) return;
  hovered_ = i;
  Q_EMIT hoveredChanged();
  Q_EMIT dockChanged();
}

void LikedCanvas::setDragging(bool on) {
  if (on == dragging_) return;
  dragging_ = on;
  setCursor(on ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
  Q_EMIT draggingChanged();
}

void LikedCanvas::mousePressEvent(QMouseEvent* e) {
  // The right button only asks for a menu over a song; a spin or glide under way goes on.
  if (e->button() == Qt::RightButton) {
    const int i = hit(e->position());
    if (i >= 0) Q_EMIT menuRequested(i, e->position());
    e->accept();
    return;
  }
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  // The spin has to end before the jump, because a jump that brings the plane to rest runs
  // rested(), which would play the spun song.
  cancelSpin();
  const QPointF s = shown();
  // Catches a gliding plane exactly where it is shown, and the drag is then measured from there.
  jump(s);
  pressed_ = true;
  setDragging(false);
  suppressed_ = false;
  pressAt_ = lastAt_ = e->position();
  lastTime_ = now();
  startPos_ = s;
  setTarget(s);
  vx_ = vy_ = 0;
  e->accept();
}

void LikedCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return;
  const QPointF p = e->position();
  // Until the pointer has gone far enough the press can still become a click. Once it has,
  // suppressed_ rules the click out, and keeping the grab stops a parent item from taking over the
  // drag.
  if (!dragging_ && canvasDragStarts(pressAt_.x(), pressAt_.y(), p.x(), p.y())) {
    setDragging(true);
    suppressed_ = true;
    setHovered(-1);
    setKeepMouseGrab(true);
  }
  if (!dragging_) return;
  const std::chrono::nanoseconds t = now();
  const double seconds = std::chrono::duration<double>(t - lastTime_).count();
  // Samples a millisecond or less apart are too short to divide by. The last point and time stay
  // as they were, so that movement counts in the next sample.
  if (seconds > 0.001) {
    vx_ = canvasVelocity(vx_, p.x() - lastAt_.x(), m_.pitch, seconds);
    vy_ = canvasVelocity(vy_, p.y() - lastAt_.y(), m_.pitch, seconds);
    lastAt_ = p;
    lastTime_ = t;
  }
  // Measured from the press point, so rounding does not build up from event to event. The plane
  // follows the pointer, hence the minus: 200 pixels to the right at a pitch of 100 takes 2 from
  // x.
  const QPointF at = startPos_ - (p - pressAt_) / m_.pitch;
  setTarget(at);
  jump(at);
  store(at);
}

void LikedCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  setKeepMouseGrab(false);
  if (dragging_) {
    setDragging(false);
    const canvasFling f = canvasFlingOf(vx_, vy_, reduced());
    const QPointF s = shown();
    if (f.glides) {
      // The fling starts from the shown place, and its end is stored at once, as in moveTo().
      const QPointF t = s + QPointF(f.dx, f.dy);
      setTarget(t);
      glide(t, kit::packageTables().motions.canvasGlide);
      store(t);
    } else {
      setTarget(s);
      store(s);
    }
  } else if (!suppressed_) {
    click(e->position());
  }
  suppressed_ = false;
  pointer_ = e->position();
  // Hover was cleared when the drag began, so the song now under the pointer is looked up again,
  // provided the pointer is still inside.
  if (pointerIn_) setHovered(hit(pointer_));
}

// Ends a press whose grab was lost, with neither click nor fling, and settles the plane where it
// is. If a release has already ended the drag, the early return leaves the target it chose alone.
void LikedCanvas::mouseUngrabEvent() {
  pressed_ = false;
  setKeepMouseGrab(false);
  if (!dragging_) return;
  setDragging(false);
  const QPointF s = shown();
  setTarget(s);
  store(s);
}

void LikedCanvas::click(QPointF at) {
  const int i = hit(at);
  if (i < 0) return;
  cancelSpin();
  // A click on an unavailable song does nothing, and one on the playing song pauses or resumes it
  // rather than starting it over.
  if (list_[i].Unavailable) return;
  if (i == playing_) {
    if (app_) app_->togglePlay();
    return;
  }
  play(i, false);
}

void LikedCanvas::hoverEnterEvent(QHoverEvent* e) {
  pointerIn_ = true;
  pointer_ = e->position();
  // While dragging, only the pointer's place is noted, so songs passing beneath it do not change
  // the dock.
  if (!dragging_) setHovered(hit(pointer_));
}

void LikedCanvas::hoverMoveEvent(QHoverEvent* e) {
  pointerIn_ = true;
  pointer_ = e->position();
  if (!dragging_) setHovered(hit(pointer_));
  // A drag takes precedence over the pointing hand, which shows only over a song and not over a
  // gap.
  setCursor(dragging_ ? Qt::ClosedHandCursor : hovered_ >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
}

void LikedCanvas::hoverLeaveEvent(QHoverEvent*) {
  pointerIn_ = false;
  setHovered(-1);
}

}  // namespace vozo::app

#include "moc_liked_canvas.cpp"

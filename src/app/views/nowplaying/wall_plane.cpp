/*
 * Turns changes in the queue, the area, the wheel, the mouse and the clock into one origin, shown
 * + pan, at which the grid item is placed. Queue and area changes run relayout and then
 * centreWatch, which jumps or glides to the current tile. Glides, drags and the wheel write their
 * offsets into WallState, whose signals come back here to move the item and refresh the listed
 * rows and columns. Layout, centring and sway wait for componentComplete, so properties set before
 * it cause no partial work. Sway runs apart from this: a timer retargets the rows, and the frame
 * clock paces their steps.
 */
#include "app/views/nowplaying/wall_plane.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/kit/motion_value.h"
#include "app/kit/kit.h"
#include "app/kit/tables.h"
#include "app/core/app.h"
#include "app/core/frame_clock.h"
#include "player/player.h"
#include "app/views/nowplaying/wall_state.h"
#include "app/views/player/volume.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

// A plain wheel notch moves the wall this far.
constexpr double kNotch = 60;
constexpr kit::cubicEase kEaseInOut{0.65, 0, 0.35, 1};

// The NUL keeps the two parts apart: "ab" with "c" and "a" with "bc" give different keys.
QString keyOf(const music::Track& t) { return QString::fromStdString(t.Source + '\0' + t.ID); }

}  // namespace

int WallRange::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(numbers_.size());
}

QVariant WallRange::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Number) return numbers_[index.row()];
  if (role == Shown) return static_cast<bool>(shown_[index.row()]);
  return {};
}

QHash<int, QByteArray> WallRange::roleNames() const { return {{Number, "n"}, {Shown, "shown"}}; }

// Slot order is not number order. With slots [3, 4, 5], a move to 4..6 keeps 4 and 5 where they
// are and gives 3's slot to 6, leaving [6, 4, 5] with one dataChanged and no row inserted or
// removed.
void WallRange::set(wallSpan n) {
  // Empty runs become {0, -1}, so they compare equal to each other and give a length of 0.
  if (n.last < n.first) n = {0, -1};
  if (n == s_) return;
  // holds() tests s_, so the new run must be stored before the slots are sorted into staying and
  // spare.
  s_ = n;
  const int len = n.last - n.first + 1;
  std::vector<bool> placed(len, false);
  for (int m : numbers_)
    if (holds(m)) placed[m - n.first] = true;
  // A slot that takes a new number must be announced even if it was shown before and still is.
  std::vector<bool> renumbered(numbers_.size(), false);
  std::vector<int> added;
  size_t spare = 0;
  for (int k = 0; k < len; ++k) {
    if (placed[k]) continue;
    while (spare < numbers_.size() && holds(numbers_[spare])) ++spare;
    if (spare < numbers_.size()) {
      numbers_[spare] = n.first + k;
      renumbered[spare] = true;
      ++spare;
    } else {
      added.push_back(n.first + k);
    }
  }
  for (size_t i = 0; i < renumbered.size(); ++i) {
    const bool shown = holds(numbers_[i]);
    if (!renumbered[i] && shown == shown_[i]) continue;
    shown_[i] = shown;
    const QModelIndex at = index(static_cast<int>(i));
    Q_EMIT dataChanged(at, at, {Number, Shown});
  }
  // Numbers are added only once no spare slot is left, so these rows start out shown. The loop
  // above covered just the old slots.
  if (!added.empty()) {
    const int at = static_cast<int>(numbers_.size());
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    numbers_.insert(numbers_.end(), added.begin(), added.end());
    shown_.insert(shown_.end(), added.size(), true);
    endInsertRows();
  }
  // Hidden slots beyond the one spare go, the last first.
  for (int i = static_cast<int>(numbers_.size()) - 1; i >= 0 && static_cast<int>(numbers_.size()) > len + 1; --i) {
    // Going from 1..5 to 1..3 allows four slots: 5 is removed and 4 stays hidden. Walking
    // backwards keeps the indexes still to be visited valid after an erase.
    if (shown_[i]) continue;
    beginRemoveRows({}, i, i);
    numbers_.erase(numbers_.begin() + i);
    shown_.erase(shown_.begin() + i);
    endRemoveRows();
  }
}

WallPlane::WallPlane(QQuickItem* parent)
    : QQuickItem(parent), glideX_(new kit::MotionValue(this)), glideY_(new kit::MotionValue(this)),
      swayTimer_([this] {
        ++turn_;
        updateSway();
      }) {
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
  setAcceptHoverEvents(true);
  app_ = App::instance();
  // Without an App, st_ stays null and nothing is connected; the handlers test for that and
  // return.
  if (!app_) return;
  st_ = WallState::init(*app_);
  for (kit::MotionValue* a : {glideX_, glideY_}) {
    a->setCurve(kit::packageTables().motions.wallSpring);
    // One axis can report before the other has a value; the check keeps half a point out of
    // WallState.
    connect(a, &kit::MotionValue::valueChanged, this, [this] {
      if (glideX_->value().isValid() && glideY_->value().isValid())
        st_->setShown({glideX_->value().toDouble(), glideY_->value().toDouble()});
    });
  }
  // Made here, not by QML: run starts them, so later targets animate.
  glideX_->run(st_->shown().x(), st_->shown().x());
  glideY_->run(st_->shown().y(), st_->shown().y());

  PlayerState* ps = app_->ps();
  // Direct connections run in the order made: the grid and count are refreshed first, then the
  // current index, and only then do the tiles read their songs again.
  connect(ps, &PlayerState::queueChanged, this, &WallPlane::relayout);
  connect(ps, &PlayerState::queueChanged, this, &WallPlane::updateCurrent);
  connect(ps, &PlayerState::queueChanged, this, &WallPlane::queueChanged);
  connect(ps, &PlayerState::trackChanged, this, &WallPlane::updateCurrent);
  connect(ps, &PlayerState::playingChanged, this, &WallPlane::updateSway);
  connect(kit::Kit::instance(), &kit::Kit::reduceMotionChanged, this, &WallPlane::updateSway);
  for (auto signal : {&WallState::shownChanged, &WallState::panChanged})
    connect(st_, signal, this, [this] {
      Q_EMIT originChanged();
      setPosition(origin());
      updateShownRange();
    });
  // The drag bounds are relative to the pan, so they shift whenever it changes.
  connect(st_, &WallState::panChanged, this, [this] { setDragBounds(st_->pan()); });
}

// A row's value may outlive the wall, and its pace function captures this, so it is taken away
// here.
WallPlane::~WallPlane() {
  for (auto& [row, a] : sways_)
    if (a) a->setPace(nullptr);
  // Leaving the pane (or closing the view) starts the next visit centred.
  if (st_) st_->setTrack({});
}

void WallPlane::componentComplete() {
  QQuickItem::componentComplete();
  complete_ = true;
  if (!app_) return;
  relayout();
  updateCurrent();
  updateSway();
  setPosition(origin());
}

void WallPlane::setAreaWidth(double w) {
  if (w_ == w) return;
  w_ = w;
  Q_EMIT areaChanged();
  relayout();
}

void WallPlane::setAreaHeight(double h) {
  if (h_ == h) return;
  h_ = h;
  Q_EMIT areaChanged();
  relayout();
}

QPointF WallPlane::origin() const { return st_ ? st_->shown() + st_->pan() : QPointF(); }

void WallPlane::relayout() {
  if (!complete_ || !app_) return;
  count_ = app_->pl() ? static_cast<int>(app_->pl()->Queue().size()) : 0;
  const wallLayout l = layWall(count_, w_, h_, top_, bottom_);
  const bool moved = !(l == layout_);
  layout_ = l;
  setSize({layout_.cols * kWallPitch, layout_.rows * kWallPitch});
  // Told even when the grid is equal, because count also notifies through this signal and can
  // change within the same columns and rows.
  Q_EMIT layoutChanged();
  if (moved) setDragBounds(st_->pan());
  updateShownRange();
  centreWatch();
}

void WallPlane::updateCurrent() {
  if (!complete_ || !app_ || !app_->pl()) return;
  // The play order maps a position to a queue index: with order [4, 0, 2] and at = 1, the current
  // tile is 0. A position outside the order gives -1.
  const auto [order, at] = app_->pl()->PlayOrder();
  const int c = at >= 0 && at < static_cast<int64_t>(order.size()) ? static_cast<int>(order[at]) : -1;
  if (c != current_) {
    current_ = c;
    Q_EMIT currentChanged();
  }
  // Runs even if the index stayed the same, since another song may now stand at it.
  centreWatch();
}

void WallPlane::centreWatch() {
  // An area not laid out yet has nothing to centre in.
  if (!complete_ || !app_ || w_ <= 0 || h_ <= 0) return;
  trackSnap s;
  if (const auto& t = app_->ps()->track()) s.key = keyOf(*t);
  s.playing = current_;
  s.l = layout_;
  s.w = static_cast<float>(w_);
  s.h = static_cast<float>(h_);
  // The song, index, grid and area together decide whether there is anything to do; an unchanged
  // set ends here.
  if (snap_ && *snap_ == s) return;
  snap_ = s;
  // A song already handled is not centred again, so a resize leaves the wall where the user put
  // it. A missing index is tried again once current_ changes, as it is part of the snapshot.
  if (s.key.isEmpty() || s.key == st_->track() || current_ < 0) return;
  if (!st_->track().isEmpty()) {
    // A later song: move only when its tile is not fully in view.
    const QPointF o = st_->shown() + st_->pan();
    // shows and centre work with the origin, pan included, while a glide moves only the offset.
    // For a centred x of -252 and a pan of -40 the glide aims at -212.
    if (!layout_.shows(current_, o, w_, h_, top_, bottom_))
      glideTo(layout_.centre(current_, w_, h_, top_, bottom_) - st_->pan());
  } else {
    // Entering the pane: centred at once, the wheel's offset forgotten.
    st_->setPan({});
    const QPointF c = layout_.centre(current_, w_, h_, top_, bottom_);
    // setPan signals nothing if the pan was already zero, so the bounds are set here as well.
    setDragBounds({});
    st_->setOff(c);
    jumpTo(c);
  }
  // Marks the song as handled. Until this is set, an empty key means the pane has just been
  // entered.
  st_->setTrack(s.key);
}

// Shifts the origin's range into offset terms: with a left bound of -300 and a pan of -40, the
// offset may go down to -260, which again shows at -300.
void WallPlane::setDragBounds(QPointF pan) {
  const QRectF b = layout_.bounds.translated(-pan);
  if (b == dragBounds_) return;
  dragBounds_ = b;
  Q_EMIT dragBoundsChanged();
}

// The resting offset takes the destination at once; the shown one follows as the glide values
// report.
void WallPlane::glideTo(QPointF off) {
  st_->setOff(off);
  glideX_->setTarget(off.x());
  glideY_->setTarget(off.y());
}

// Writes shown directly, so it is right even if neither glide value reports a change.
void WallPlane::jumpTo(QPointF shown) {
  glideX_->jumpTo(shown.x());
  glideY_->jumpTo(shown.y());
  st_->setShown(shown);
}

void WallPlane::updateShownRange() {
  if (!complete_) return;
  const QPointF o = origin();
  rowRange_.set(wallRowsShown(layout_, o, h_, frost_));
  colRange_.set(wallColsShown(layout_, o, w_));
}

QVariantMap WallPlane::track(int index) const {
  if (!app_ || !app_->pl()) return {};
  const auto& q = app_->pl()->Queue();
  if (index < 0 || index >= static_cast<int>(q.size())) return {};
  const music::Track& t = q[index];
  return {{"name", QString::fromStdString(t.Name)},
          {"artists", QString::fromStdString(t.ArtistNames())},
          {"image", QString::fromStdString(t.Album.ImageURL)},
          {"unavailable", t.Unavailable}};
}

bool WallPlane::scroll(QPointF pixelDelta, QPointF angleDelta, bool momentum) {
  return scroll(scrollDeltaOf(pixelDelta, angleDelta, momentum));
}

bool WallPlane::scroll(const scrollDelta& d) {
  if (!st_) return true;
  const double step = d.precise ? 1 : kNotch;
  // A glide stops where it is.
  const QPointF shown = st_->shown();
  jumpTo(shown);
  st_->setOff(shown);
  // The sum is clamped and the pan takes what remains. From shown y -100 and no pan, one notch
  // down of dy 1 asks for -160 and gives a pan of -60, or -30 if the lowest offset is -130.
  const QPointF p = layout_.clamp(shown + st_->pan() - QPointF(d.dx * step, d.dy * step));
  // Set before the pan, so that listeners to the origin change already find the new bounds.
  setDragBounds(p - shown);
  st_->setPan(p - shown);
  return true;
}

// A row without a live sway value counts as unshifted.
double WallPlane::swayOf(int row) const {
  const auto it = sways_.find(row);
  return it != sways_.end() && it->second ? it->second->value().toDouble() : 0;
}

int WallPlane::hit(QPointF p) const {
  return wallHit(layout_, count_, p, origin(), h_, bottom_, frost_, [this](int row) { return swayOf(row); });
}

void WallPlane::addRow(int row, kit::MotionValue* sway) {
  if (!sway) return;
  sways_[row] = sway;
  // The pace is in place before the first target, so the row's motion is stepped by the frame
  // clock from the start.
  sway->setPace([this, sway](double speed) { paceSway(sway, speed); });
  sway->jumpTo(0.0);
  driveRow(row, sway);
}

// A row sways a few pixels a second: it moves again when it will have moved
// a device pixel, on the views' one frame clock, and only then, so that the
// window draws no frame for it in between.
void WallPlane::paceSway(kit::MotionValue* sway, double speed) {
  QQuickWindow* w = window();
  const double pixels = speed * (w ? w->effectiveDevicePixelRatio() : 1);
  std::chrono::nanoseconds wait = FrameClock::kFrame;
  // At 8 px a second and a pixel ratio of 2, a device pixel takes 1/16 s, so the wait is 62.5 ms
  // before clamping. A speed that is not finite waits one frame, and one of zero or less waits 250
  // ms.
  if (std::isfinite(pixels))
    wait = pixels > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(1 / pixels))
                      : std::chrono::nanoseconds(250ms);
  wait = std::clamp<std::chrono::nanoseconds>(wait, FrameClock::kFrame, 250ms);
  // The step runs later, when the row or the wall may be gone, hence the weak pointers.
  auto step = [plane = QPointer<WallPlane>(this), s = QPointer<kit::MotionValue>(sway)] {
    if (!s) return;
    s->advance();
    if (plane) plane->tellSway();
  };
  if (!app_) {
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(wait), sway, step);
    return;
  }
  FrameClock::of(*app_).want(sway, wait, step);
}

void WallPlane::tellSway() {
  if (!st_ || !st_->unixNow) {
    Q_EMIT swayed();
    return;
  }
  const std::chrono::nanoseconds now = st_->unixNow();
  // After telling at 1000 ms, a tick at 1250 is dropped and one at 1300 passes. A clock set back
  // also passes, or the signal would stay silent until the old time came round again.
  if (now - toldSway_ < kRetake && now >= toldSway_) return;
  toldSway_ = now;
  Q_EMIT swayed();
}

void WallPlane::removeRow(int row, kit::MotionValue* sway) {
  const auto it = sways_.find(row);
  // A row built anew may have registered under the same number already; only the value being
  // removed is erased.
  if (it != sways_.end() && it->second == sway) sways_.erase(it);
  if (sway) sway->setPace(nullptr);
}

void WallPlane::updateSway() {
  if (!complete_ || !app_) return;
  const bool on = app_->ps()->playing() && !kit::Kit::instance()->reduceMotion();
  if (on != swaying_) {
    swaying_ = on;
    Q_EMIT swayingChanged();
  }
  if (swaying_) {
    // The boundary is the same for every row, so row 0's wait serves them all. Each firing comes
    // back here and sets the timer for the next one.
    const swayStep s = rowSwayTarget(0, st_->unixNow());
    swayTimer_.start(std::max<std::chrono::nanoseconds>(s.wait, 1ms));
  } else {
    swayTimer_.stop();
  }
  for (auto& [row, a] : sways_)
    if (a) driveRow(row, a);
}

void WallPlane::driveRow(int row, kit::MotionValue* a) const {
  if (swaying_) {
    // The tween lasts as long as the time between two flips, so a row that starts at a boundary
    // arrives as it is due to turn.
    a->setCurve(kit::motionSpec::tween(7000, kEaseInOut));
    a->setTarget(rowSwayTarget(row, st_->unixNow()).target);
  } else {
    a->setCurve(kit::motionSpec::springOf(1200));
    a->setTarget(0.0);
  }
}

QPointF WallPlane::planePoint(QPointF scene) const { return mapFromScene(scene); }

void WallPlane::updateHover() {
  const int i = !hovered_ || dragging_ ? -1 : hit(pointer_);
  if (i != hover_) {
    hover_ = i;
    Q_EMIT hoverIndexChanged();
  }
  if (hover_ >= 0) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
}

void WallPlane::setPressed(bool on) {
  if (pressed_ == on) return;
  pressed_ = on;
  Q_EMIT pressedChanged();
}

// Starting a drag clears the hover here; on ending one, the callers update it themselves once the
// pointer and press are settled.
void WallPlane::setDragging(bool on) {
  if (dragging_ == on) return;
  dragging_ = on;
  Q_EMIT draggingChanged();
  if (on) updateHover();
}

void WallPlane::mousePressEvent(QMouseEvent* e) {
  if (!st_) return;
  pointer_ = e->position();
  if (e->button() == Qt::RightButton) {
    const int i = hit(pointer_);
    if (i >= 0) Q_EMIT menuRequested(i, pointer_);
    e->accept();
    return;
  }
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  hovered_ = true;
  // Kept in scene coordinates because the plane moves under the pointer during a drag, which would
  // distort a distance measured in its own.
  pressScene_ = e->scenePosition();
  setPressed(true);
  updateHover();
  e->accept();
}

void WallPlane::mouseMoveEvent(QMouseEvent* e) {
  if (!st_ || !pressed_) return;
  const QPointF delta = e->scenePosition() - pressScene_;
  // delta counts from the press, so the first dragged step also covers the distance travelled
  // before the threshold.
  if (!dragging_ && delta.manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
    // The wall is taken where it shows, a glide stopping there.
    offAtPress_ = st_->shown();
    jumpTo(offAtPress_);
    setKeepMouseGrab(true);
    setDragging(true);
  }
  if (dragging_) {
    const QRectF& b = dragBounds_;
    const QPointF want = offAtPress_ + delta;
    const QPointF off(std::clamp(want.x(), b.left(), b.right()), std::clamp(want.y(), b.top(), b.bottom()));
    st_->setOff(off);
    jumpTo(off);
  }
  pointer_ = e->position();
  updateHover();
}

void WallPlane::mouseReleaseEvent(QMouseEvent* e) {
  if (!st_ || e->button() != Qt::LeftButton) return;
  pointer_ = e->position();
  // Read before setDragging clears it; a press that became a drag must not play a tile.
  const bool dragged = dragging_;
  setKeepMouseGrab(false);
  setDragging(false);
  setPressed(false);
  updateHover();
  if (!dragged) click();
}

// Losing the grab ends the press without a click.
void WallPlane::mouseUngrabEvent() {
  setKeepMouseGrab(false);
  setDragging(false);
  setPressed(false);
  updateHover();
}

// Hover goes on to the items beneath: the view reveals its tabs on it.
void WallPlane::hoverEnterEvent(QHoverEvent* e) {
  hovered_ = true;
  pointer_ = e->position();
  updateHover();
  e->ignore();
}

void WallPlane::hoverMoveEvent(QHoverEvent* e) {
  hovered_ = true;
  pointer_ = e->position();
  updateHover();
  e->ignore();
}

void WallPlane::hoverLeaveEvent(QHoverEvent* e) {
  hovered_ = false;
  updateHover();
  e->ignore();
}

void WallPlane::click() {
  const int i = hit(pointer_);
  // A click on the current song does nothing, so it does not start over.
  if (i < 0 || i >= count_ || i == current_ || !app_->pl()) return;
  if (app_->pl()->Queue()[i].Unavailable) return;
  app_->pl()->Jump(i);
}

}  // namespace vozo::app

#include "moc_wall_plane.cpp"

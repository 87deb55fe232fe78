/*
 * Keeps a carousel of radio stations in step with the player, and paints the moving bars that go
 * with it. The front station decides the texts, the track and the artwork; changes of index,
 * stations or radio pass through followTrack and followArt, which compare with what they last held
 * and signal only real changes. The player is matched to a station by its radio key. HeroBars is
 * independent of the hero: it reads the player's levels at each paint and drives itself with a
 * timer.
 */
#include "app/views/home/radio_hero.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_picture.h"
#include "app/artwork/backdrop_paint.h"
#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/player_state.h"
#include "app/core/radio.h"
#include "app/kit/carousel_motion.h"
#include "app/kit/cover_gradient.h"
#include "app/kit/kit.h"
#include "app/kit/small_pieces.h"
#include "app/views/home/daily_colors.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Splits a radio key into library id, station id and name; none for a key
// of another shape.
std::optional<std::array<std::string, 3>> radioParts(const std::string& key) {
  // The first two zero bytes are the separators; whatever follows the second is the name, taken
  // whole. A key with fewer than two, such as the empty one, gives none.
  const size_t a = key.find('\0');
  if (a == std::string::npos) return std::nullopt;
  const size_t b = key.find('\0', a + 1);
  if (b == std::string::npos) return std::nullopt;
  return std::array<std::string, 3>{key.substr(0, a), key.substr(a + 1, b - a - 1), key.substr(b + 1)};
}

}  // namespace

std::pair<QColor, QColor> heroNameColors(const QString& name) {
  const QColor seed = kit::coverGradientFor(name).second;
  const Hsv c = hsv(seed.red() / 255.0, seed.green() / 255.0, seed.blue() / 255.0);
  // Limits the saturation so that pale names still get a tint and vivid ones stay muted: a seed at
  // 0.2 gives 0.17, raised to 0.3, and 0.27 for the second colour. The hue wraps, so 355 + 12
  // becomes 7.
  const double sat = std::clamp(0.85 * c.s, 0.3, 0.65);
  return {hsvColor(c.h, sat, 0.2), hsvColor(std::fmod(c.h + 12, 360), 0.9 * sat, 0.38)};
}

RadioHero::RadioHero(QObject* parent) : QObject(parent), app_(App::instance()) {
  // Without an App nothing is connected and app_ stays null, which is why the methods below test
  // it.
  if (!app_) return;
  lib_ = app_->sources()->current();
  if (lib_) libId_ = lib_->id;
  PlayerState* ps = app_->ps();
  connect(ps, &PlayerState::radioChanged, this, &RadioHero::radioMoved);
  connect(ps, &PlayerState::playingChanged, this, &RadioHero::stateChanged);
  connect(ps, &PlayerState::trackChanged, this, &RadioHero::followTrack);
  connect(Radio::of(*app_), &Radio::radioStartingChanged, this, &RadioHero::stateChanged);
}

void RadioHero::setStations(const QVariantList& cards) {
  stationCards_ = cards;
  stations_.clear();
  for (const QVariant& v : cards) {
    const QVariantMap m = v.toMap();
    music::Station st;
    st.ID = m.value("id").toString().toStdString();
    st.Name = m.value("title").toString().toStdString();
    st.ImageURL = m.value("image").toString().toStdString();
    st.Description = m.value("subtitle").toString().toStdString();
    stations_.push_back(std::move(st));
  }
  Q_EMIT stationsChanged();
  refresh();
  // A hero made while one of its stations plays turns to it at once.
  radioMoved();
}

void RadioHero::setTitle(const QString& t) {
  if (title_ == t) return;
  title_ = t;
  Q_EMIT stationsChanged();
}

// A title that equals the first station's name is left out, as it would show the same words twice.
bool RadioHero::titleShown() const {
  if (title_.isEmpty()) return false;
  return stations_.empty() || title_.toStdString() != stations_.front().Name;
}

void RadioHero::setIndex(int i) {
  if (index_ == i) return;
  index_ = i;
  refresh();
}

// The result is used to index stations_, so callers check for an empty list first.
int RadioHero::frontIndex() const { return kit::frontOfIndex(index_, static_cast<int>(stations_.size())); }

QString RadioHero::frontName() const { return stations_.empty() ? QString() : q(stations_[frontIndex()].Name); }

QString RadioHero::frontDescription() const {
  if (stations_.empty()) return {};
  const std::string& d = stations_[frontIndex()].Description;
  return d.empty() ? q(i18n::T("Hear something new")) : q(d);
}

std::string RadioHero::frontKey() const {
  if (stations_.empty() || !lib_) return {};
  return radioName(lib_, stations_[frontIndex()]);
}

bool RadioHero::frontIsRadio() const {
  const std::string key = frontKey();
  return app_ && !key.empty() && app_->ps()->radio() == key;
}

// frontIsRadio has already tested app_, so it can be used unguarded after the &&.
bool RadioHero::frontPlaying() const { return frontIsRadio() && app_->ps()->playing(); }

bool RadioHero::frontStarting() const {
  const std::string key = frontKey();
  return app_ && !key.empty() && Radio::of(*app_)->radioStarting() == key;
}

QString RadioHero::playText() const {
  // Starting is tested before playing, so a station that is being tuned in never reads Pause.
  if (frontStarting()) return q(i18n::T("Tuning in…"));
  if (frontPlaying()) return q(i18n::T("Pause"));
  return q(i18n::T("Start Listening"));
}

QString RadioHero::trackName() const { return track_ ? q(track_->Name) : QString(); }

QString RadioHero::trackArt() const {
  if (stations_.empty()) return {};
  if (track_ && !track_->Album.ImageURL.empty()) return q(track_->Album.ImageURL);
  return q(stations_[frontIndex()].ImageURL);
}

// followArt is called here as well because followTrack returns early when the track is the same,
// though the front station's picture may differ. A call with nothing new costs only a comparison.
void RadioHero::refresh() {
  Q_EMIT frontChanged();
  Q_EMIT stateChanged();
  followTrack();
  followArt();
}

void RadioHero::radioMoved() {
  Q_EMIT stateChanged();
  followTrack();
  followArt();
  if (!app_) return;
  const auto parts = radioParts(app_->ps()->radio());
  // Station ids are compared only within the hero's own library, as another library may use the
  // same id. The parts are tested first, since the later conditions read them.
  if (!parts || (*parts)[0] != libId_ || libId_.empty()) return;
  for (size_t i = 0; i < stations_.size(); ++i) {
    if (stations_[i].ID == (*parts)[1]) {
      // Only asks for the turn; index_ changes when setIndex is called.
      Q_EMIT turnTo(static_cast<int>(i));
      return;
    }
  }
}

void RadioHero::followTrack() {
  std::optional<music::Track> now;
  // When another station is at the front, now stays empty and the held track is cleared.
  if (frontIsRadio()) now = app_->ps()->track();
  // A new record of the same track changes nothing downstream.
  if (sameTrack(now, track_)) {
    track_ = std::move(now);
    return;
  }
  track_ = std::move(now);
  Q_EMIT trackChanged();
  followArt();
}

void RadioHero::followArt() {
  std::string url;
  if (!stations_.empty()) url = stations_[frontIndex()].ImageURL;
  if (track_ && !track_->Album.ImageURL.empty()) url = track_->Album.ImageURL;
  const QString name = frontName();
  // With a url, the url alone tells whether anything changed. Without one the colours come from
  // the name, so the base colour is compared too; otherwise moving between two stations without
  // pictures would keep the first one's colours.
  if (artSet_ && url == artUrl_ && (!url.empty() || base_ == heroNameColors(name).first)) return;
  artSet_ = true;
  artUrl_ = url;
  // Each request takes a new number, and the callback below applies its artwork only if its number
  // is still the latest. A picture that arrives late for an earlier station is dropped.
  const int ask = ++artAsk_;
  // Takes the name by value, since the callback may run after this method has returned. Artwork
  // that is missing, failed or without a bitmap falls back to the name's colours.
  auto apply = [this, name](const ArtworkPtr& art) {
    std::pair<QColor, QColor> c;
    if (art && !art->failed && art->bmp) {
      const DailyColors d = dailyColors(art.get());
      c = {d.deep, d.mid};
    } else {
      c = heroNameColors(name);
    }
    base_ = c.first;
    glow_ = c.second;
    Q_EMIT artChanged();
  };
  ArtCache* cache = app_ ? app_->artCache() : nullptr;
  if (url.empty() || !cache) {
    apply(nullptr);
    return;
  }
  const ArtworkPtr now = cache->watch(url + "#600", true, &artContext_, [this, ask, apply](const ArtworkPtr& art) {
    if (ask == artAsk_) apply(art);
  });
  // Until the artwork comes the name gives the colours.
  apply(now);
}

void RadioHero::playFront() {
  if (!app_ || stations_.empty()) return;
  // If the station is already the current radio, it is paused or resumed rather than started
  // afresh.
  if (frontIsRadio()) {
    app_->pl()->TogglePlay();
    return;
  }
  if (!lib_) return;
  Radio::of(*app_)->playStation(lib_, stations_[frontIndex()]);
}

void RadioHero::next() {
  if (app_) app_->pl()->Next();
}

HeroBars::HeroBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
  tick_.setTimerType(Qt::PreciseTimer);
  // Integer division gives 41 ms, about 24 frames a second.
  tick_.setInterval(1000 / 24);
  connect(&tick_, &QTimer::timeout, this, [this] { update(); });
  connect(kit::Kit::instance(), &kit::Kit::reduceMotionChanged, this, [this] { update(); });
}

void HeroBars::setColor(const QColor& c) {
  if (color_ == c) return;
  color_ = c;
  Q_EMIT colorChanged();
  update();
}

void HeroBars::paint(QPainter* painter) {
  ++frames_;
  painter->setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  if (kit::Kit::instance()->reduceMotion()) {
    // Still bars need no tick. When the setting is turned off again, the signal connected in the
    // constructor asks for a paint, and that paint restarts the timer.
    tick_.stop();
    const double heights[] = {0.45, 0.9, 0.65, 0.8};
    // Three gaps of 2 take 6 off the width: at w 26 the bars are 5 wide and start at 0, 7, 14 and
    // 21.
    const double bw = (w - 6) / 4;
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    for (int i = 0; i < 4; ++i) {
      const double bh = heights[i] * h;
      painter->drawRoundedRect(QRectF(i * (bw + 2), (h - bh) / 2, bw, bh), bw / 2, bw / 2);
    }
    return;
  }
  std::array<float, 24> levels{};
  bool have = false;
  if (App* a = App::instance()) {
    if (a->pl()) {
      auto [bands, ok] = a->pl()->Levels();
      if (ok) {
        // Stops at the shorter of the two lists; bands that are not delivered stay 0.
        for (size_t j = 0; j < levels.size() && j < bands.size(); ++j) levels[j] = bands[j];
        // A peak below 0.05 counts as silence, and the bars then follow the wave below instead of
        // lying flat.
        have = *std::max_element(levels.begin(), levels.end()) >= 0.05f;
      }
    }
  }
  if (!have) {
    const double t = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    // Swings between 0.1 and 0.8 with a period of about 1.5 s (2π · 240 ms); each band runs 0.55
    // rad ahead of the one before, so the wave travels across the bars.
    for (size_t j = 0; j < levels.size(); ++j) levels[j] = static_cast<float>(0.35 * std::sin(t / 240 + 0.55 * j) + 0.45);
  }
  bars_.step(std::chrono::steady_clock::now(), true, levels);
  kit::drawBars(*painter, bars_, 4, 0, 0, w, h, 3, color_);
  // Painting starts the tick and each tick asks for the next paint, so the first paint is enough
  // to set the bars moving. A hidden item does not start it.
  if (isVisible() && !tick_.isActive()) tick_.start();
}

}  // namespace vozo::app

#include "moc_radio_hero.cpp"

/*
 * Supplies the home page's daily songs and station cards with texts, covers, widths and clicks.
 * One `Daily` hangs on the app, asks the player and the current library afresh when called, and
 * turns their changes into `queueMoved` and `signInChanged`. A `DailySection` listens to
 * `queueMoved` and to its own song model, asks `Daily` again through `read` and signals only a
 * real difference. Song lists come in as plain objects and pass through `songsOf`, so a call
 * without a usable list gives an empty answer or does nothing.
 */
#include "app/views/home/daily.h"

#include "app/kit/kit.h"
#include "app/views/home/home_row_math.h"

#include <QQmlEngine>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/core/player_state.h"
#include "app/core/radio.h"
#include "app/core/router.h"
#include "app/kit/paper_width.h"
#include "app/kit/track_list_model.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

namespace {

// Null, an object of another type and a model without a list all give null. The result is borrowed
// from the model, so use it at once and don't keep it.
const std::vector<music::Track>* songsOf(QObject* tracks) {
  auto* model = qobject_cast<kit::TrackListModel*>(tracks);
  return model && model->tracks() ? model->tracks().get() : nullptr;
}

// Keys missing from the card become empty strings.
music::Station stationOf(const QVariantMap& card) {
  music::Station st;
  st.ID = card.value("id").toString().toStdString();
  st.Name = card.value("title").toString().toStdString();
  st.Description = card.value("subtitle").toString().toStdString();
  st.ImageURL = card.value("image").toString().toStdString();
  return st;
}

}  // namespace

Daily* Daily::of(App& app) {
  // The app's direct children serve as the registry: the first call makes the object and parents
  // it to the app, which then finds it again and deletes it at the end.
  if (auto* found = app.findChild<Daily*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  auto* made = new Daily(app);
  made->setParent(&app);
  return made;
}

Daily* Daily::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  Daily* d = of(*a);
  // The engine would otherwise take over the singleton it gets here and delete it, although it
  // belongs to the app.
  QQmlEngine::setObjectOwnership(d, QQmlEngine::CppOwnership);
  return d;
}

Daily::Daily(App& app) : app_(app) {
  PlayerState* ps = app_.ps();
  // Both signals matter to `thisQueue`, which looks at the queue's ids and at whether a song is
  // current.
  connect(ps, &PlayerState::queueChanged, this, &Daily::queueMoved);
  connect(ps, &PlayerState::trackChanged, this, &Daily::queueMoved);
  connect(app_.sources(), &Sources::librarySwitched, this, &Daily::watchLibrary);
  watchLibrary();
}

// Moves the account watch to the current library, so that a library left behind no longer reports.
// The signal goes out even without a library, because the answer of `signIn` may have changed with
// the switch.
void Daily::watchLibrary() {
  disconnect(accountWatch_);
  if (Library* lib = app_.sources()->current()) accountWatch_ = connect(lib, &Library::accountRevChanged, this, &Daily::signInChanged);
  Q_EMIT signInChanged();
}

bool Daily::signIn() const {
  const Library* lib = app_.sources()->current();
  return lib && lib->withoutAccount();
}

QString Daily::dateLine(const QDateTime& now) const {
  return QString::fromStdString(i18n::Today(std::chrono::system_clock::from_time_t(now.toSecsSinceEpoch())));
}

QString Daily::artists(QObject* tracks) const {
  const auto* songs = songsOf(tracks);
  return songs ? QString::fromStdString(dailyArtists(*songs)) : QString();
}

QStringList Daily::covers(QObject* tracks) const {
  QStringList out;
  if (const auto* songs = songsOf(tracks)) {
    // At most the first three songs count; a shorter list gives fewer entries, and a song without
    // an image gives an empty one.
    for (size_t i = 0; i < songs->size() && i < 3; ++i) out.push_back(QString::fromStdString((*songs)[i].Album.ImageURL));
  }
  return out;
}

QString Daily::playLabel(bool thisQueue, bool playing, bool hovered) const {
  return QString::fromStdString(i18n::T(dailyPlayLabel(thisQueue, playing, hovered)));
}

QVariantMap Daily::fit(double windowWidth) const {
  const dailyFit f = dailyWidths(kit::paperContentWidth(windowWidth));
  return {{"stack", f.stack}, {"numeral", f.numeral}, {"picks", f.picks}};
}

bool Daily::thisQueue(QObject* tracks) const {
  const auto* songs = songsOf(tracks);
  const auto& pl = app_.pl();
  if (!songs || !pl) return false;
  std::vector<std::string> ids;
  for (const music::Track& t : pl->Queue()) ids.push_back(t.ID);
  return dailyPlaying(pl->Current().has_value(), ids, *songs);
}

void Daily::play(QObject* tracks, bool thisQueue) {
  const auto* songs = songsOf(tracks);
  const auto& pl = app_.pl();
  if (!songs || songs->empty() || !pl) return;
  // The queue that is already this list is paused or resumed in place; starting it again would
  // lose the position.
  if (thisQueue) {
    pl->TogglePlay();
  } else {
    pl->PlayQueue(*songs, firstPlayable(*songs));
  }
}

void Daily::playPick(QObject* tracks, int i) {
  const auto* songs = songsOf(tracks);
  const auto& pl = app_.pl();
  if (!songs || i < 0 || static_cast<size_t>(i) >= songs->size() || !pl) return;
  pl->PlayTrack(*songs, i);
}

QVariantList Daily::pickLinks(QObject* tracks, int i) const {
  const auto* songs = songsOf(tracks);
  if (!songs || i < 0 || static_cast<size_t>(i) >= songs->size()) return {};
  const music::Track& t = (*songs)[i];
  return spanList(artistLinks(app_.sources()->trackLib(t), t, false));
}

void Daily::open(const QString& morePage, const QString& pageId, int index) {
  app_.router().open(dailyRoute(morePage.toStdString(), pageId.toStdString(), index));
}

void Daily::promptSignIn() {
  if (Library* lib = app_.sources()->current()) app_.sources()->promptSignIn(lib);
}

// The `app::` prefix picks the free function; without it the method would call itself forever.
double Daily::accordionHeight(double windowWidth) const { return app::accordionHeight(windowWidth); }

double Daily::accordionGrow(int active, int i) const {
  return app::accordionGrow(active, i, kit::Kit::instance()->reduceMotion());
}

QVariantMap Daily::expandWidths(double windowWidth, int n) const {
  const auto w = playlistExpandWidths(static_cast<float>(kit::paperContentWidth(windowWidth)), n);
  return {{"open", w.open}, {"strip", w.strip}};
}

QString Daily::stationKey(const QVariantMap& card) const {
  return QString::fromStdString(radioName(app_.sources()->current(), stationOf(card)));
}

void Daily::stationClick(const QVariantMap& card) {
  const auto& pl = app_.pl();
  // The empty test keeps a card without a key from matching an empty radio text, which would
  // toggle whatever is playing.
  if (pl && app_.ps()->radioText() == stationKey(card) && !stationKey(card).isEmpty()) {
    pl->TogglePlay();
    return;
  }
  Radio::of(app_)->playStation(app_.sources()->current(), stationOf(card));
}

DailySection::DailySection(QObject* parent) : QObject(parent) {
  if (App* a = App::instance()) connect(Daily::of(*a), &Daily::queueMoved, this, &DailySection::read);
}

void DailySection::setTracks(kit::TrackListModel* tracks) {
  if (tracks_ == tracks) return;
  // The old model's connections go first, or its resets would still trigger `read` for a list no
  // longer shown.
  for (const QMetaObject::Connection& c : watches_) disconnect(c);
  watches_.clear();
  tracks_ = tracks;
  if (tracks) {
    watches_.push_back(connect(tracks, &QAbstractItemModel::modelReset, this, &DailySection::read));
    watches_.push_back(connect(tracks, &kit::TrackListModel::countChanged, this, &DailySection::read));
  }
  Q_EMIT tracksChanged();
  read();
}

void DailySection::read() {
  App* a = App::instance();
  Daily* d = a ? Daily::of(*a) : nullptr;
  // Without an app or a model the values fall back to empty and false, so taking the model away
  // also clears the section.
  QStringList covers = d && tracks_ ? d->covers(tracks_) : QStringList();
  QString artists = d && tracks_ ? d->artists(tracks_) : QString();
  const bool mine = d && tracks_ && d->thisQueue(tracks_);
  // Queue changes reach every section; one whose covers, artists and queue state stay equal
  // remains silent.
  if (covers == covers_ && artists == artists_ && mine == thisQueue_) return;
  covers_ = std::move(covers);
  artists_ = std::move(artists);
  thisQueue_ = mine;
  Q_EMIT changed();
}

}  // namespace vozo::app

/*
 * Loading and playing stations are two flows that leave the UI thread's hands and come back to it.
 * A load fetches a library's list on a worker, posts it back into the library and bumps its page,
 * which reaches the views as pageChanged. Playing asks a feed for the first tracks under a
 * composed key, and hands them to the player only if that key is still the one wanted. Changes in
 * the player and the libraries arrive as signals and leave as pageChanged or playerMoved, on which
 * the getters read the current state afresh.
 */
#include "app/core/radio.h"

#include <QQmlEngine>

#include <algorithm>
#include <iterator>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/session.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "player/radio_feed.h"

namespace vozo::app {

namespace {

std::string cantPlay() { return i18n::T("This station can't play right now. Try again later."); }

QVariantMap stationMap(const music::Station& s) {
  return {{"id", QString::fromStdString(s.ID)},
          {"name", QString::fromStdString(s.Name)},
          {"description", QString::fromStdString(s.Description)},
          {"image", QString::fromStdString(s.ImageURL)}};
}

}  // namespace

std::string radioName(const Library* lib, const music::Station& st) {
  std::string name = st.Name;
  std::erase(name, '\0');
  return player::makeRadioKey(lib ? lib->id : std::string(), st.ID, name);
}

std::string radioLabel(const std::string& key) { return player::splitRadioKey(key).name; }

std::vector<music::Track> playable(const std::vector<music::Track>& tracks) {
  std::vector<music::Track> out;
  std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(out), [](const music::Track& t) { return !t.Unavailable; });
  return out;
}

// The App's list of direct children is the registry here: the first call makes the object and
// parents it, which lets later calls find it and ties its life to the App's.
Radio* Radio::of(App& app) {
  if (auto* found = app.findChild<Radio*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  auto* made = new Radio(app);
  made->setParent(&app);
  return made;
}

Radio* Radio::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  Radio* r = of(*a);
  // The App deletes its child, so the QML engine must not collect it as its own.
  QQmlEngine::setObjectOwnership(r, QQmlEngine::CppOwnership);
  return r;
}

Radio::Radio(App& app) : app_(app) {
  connect(app_.sources(), &Sources::librariesChanged, this, &Radio::watchLibraries);
  connect(app_.sources(), &Sources::librarySwitched, this, &Radio::pageChanged);
  connect(app_.sources(), &Sources::librarySwitched, this, &Radio::playerMoved);
  PlayerState* ps = app_.ps();
  connect(ps, &PlayerState::radioChanged, this, &Radio::radioMoved);
  connect(ps, &PlayerState::trackChanged, this, &Radio::playerMoved);
  connect(ps, &PlayerState::queueChanged, this, &Radio::playerMoved);
  // Tracks the feed appends change what comes next without a new queue.
  connect(ps, &PlayerState::revChanged, this, [this] {
    // A revision can change without moving the next track, so the result is compared with the last
    // one and playerMoved stays quiet when they match.
    const QVariantMap n = next();
    if (n == next_) return;
    next_ = n;
    Q_EMIT playerMoved();
  });
  watchLibraries();
}

// Runs again whenever the set of libraries changes. Qt::UniqueConnection keeps a library already
// watched from being connected twice; it works because the slot is a member function, as it does
// not detect duplicates of a lambda.
void Radio::watchLibraries() {
  for (Library* lib : app_.sources()->allLibs()) connect(lib, &Library::pageRevChanged, this, &Radio::pageChanged, Qt::UniqueConnection);
  Q_EMIT pageChanged();
}

void Radio::radioMoved() {
  // The playing station of this library becomes the selection, when listed.
  const int at = selected();
  if (own() && at != stationAt_) setStationAt(at);
  Q_EMIT playerMoved();
}

void Radio::setStarting(std::string key) {
  if (key == starting_) return;
  starting_ = std::move(key);
  Q_EMIT radioStartingChanged();
}

// Negative indexes become 0, but there is no upper bound, since one index serves libraries with
// lists of different lengths.
void Radio::setStationAt(int i) {
  i = std::max(i, 0);
  if (i == stationAt_) return;
  stationAt_ = i;
  Q_EMIT stationAtChanged();
}

void Radio::playStation(Library* lib, const music::Station& st) {
  const auto& pl = app_.pl();
  if (!lib || !pl) return;
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  const std::string key = radioName(lib, st);
  // A NUL in an id would make a key that names no station.
  if (st.ID.find('\0') != std::string::npos || lib->id.find('\0') != std::string::npos) {
    app_.shell()->setToast(cantPlay());
    return;
  }
  if (pl->Radio() == key) {
    if (!pl->Playing()) pl->TogglePlay();
    return;
  }
  // Set before the feed is asked, because the answer is dropped unless this key still stands.
  // Choosing station B while A is on its way replaces the key, so A's tracks are ignored when they
  // arrive and the last choice wins.
  setStarting(key);
  player::Feed feed = radioFeedOf(app_, key);
  const int epoch = lib->epoch;
  const std::string libId = lib->id;
  feed([this, key, feed, epoch, libId](std::vector<music::Track> tracks) {
    if (starting_ != key) return;
    setStarting({});
    // Asked for by a former account of the library: nothing plays.
    Library* now = app_.sources()->libOf(libId);
    if (now && now->epoch != epoch) return;
    if (tracks.empty()) {
      app_.shell()->setToast(cantPlay());
      return;
    }
    // The player gets the feed along with its first tracks, and is looked up again because time
    // has passed since the request.
    if (const auto& p = app_.pl()) p->PlayRadio(key, tracks, feed);
  });
}

void Radio::exitRadio() {
  const auto& pl = app_.pl();
  if (!pl) return;
  // Taken before EndRadio, since the toast names the station after it has been left.
  const std::string key = pl->Radio();
  if (key.empty()) return;
  pl->EndRadio();
  app_.shell()->setToast(i18n::Tf("Left %s", radioLabel(key)));
}

void Radio::loadStations(Library* lib) {
  if (!lib || lib->stationsBusy || lib->stationsOnce) return;
  lib->stationsBusy = true;
  lib->stationsErr.clear();
  lib->bumpPage();
  // The epoch at the start marks whose answer this is. If it has moved by the time the result is
  // posted back, the list or error is discarded, yet stationsBusy is still cleared so that another
  // load can start. A failure leaves stationsOnce false, so a later call tries again.
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, epoch] {
    Result<std::vector<music::Station>> got = src->Stations();
    app_.post([this, lib, epoch, got = std::move(got)]() mutable {
      lib->stationsBusy = false;
      if (lib->epoch == epoch) {
        if (got) {
          lib->stations = std::move(*got);
          lib->stationsOnce = true;
        } else {
          lib->stationsErr = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load the stations"));
        }
      }
      lib->bumpPage();
    });
  });
}

void Radio::playStationAt(int index) {
  Library* lib = app_.sources()->current();
  if (!lib || lib->stations.empty()) return;
  // Clamps to the list: with four stations, 9 picks index 3 and -1 picks 0. The subtraction cannot
  // wrap, as an empty list has returned above.
  const size_t i = std::min(static_cast<size_t>(std::max(index, 0)), lib->stations.size() - 1);
  // Passes a copy, so the station does not depend on the list staying as it is while it starts.
  playStation(lib, music::Station(lib->stations[i]));
}

void Radio::playStationCard(const QVariantMap& card) {
  music::Station st;
  st.ID = card.value("id").toString().toStdString();
  st.Name = card.value("title").toString().toStdString();
  st.Description = card.value("subtitle").toString().toStdString();
  st.ImageURL = card.value("image").toString().toStdString();
  playStation(app_.sources()->current(), st);
}

// The selection moves in either case; with another library's radio playing, or none, the sound is
// left as it is.
void Radio::chooseStation(int index) {
  setStationAt(index);
  if (own()) playStationAt(index);
}

void Radio::skipTrack() {
  if (const auto& pl = app_.pl()) pl->Next();
}

void Radio::loadCurrent() {
  Library* lib = app_.sources()->current();
  if (lib && !lib->stationsOnce && !lib->stationsBusy) loadStations(lib);
}

// With stations a, b, c and the player on c of this library, the result is 2 whatever stationAt_
// holds. An unlisted station or another library's radio gives stationAt_ back unclamped.
int Radio::selected() const {
  Library* lib = app_.sources()->current();
  if (!lib || lib->stations.empty()) return stationAt_;
  const player::radioKey k = player::splitRadioKey(app_.ps()->radio());
  if (k.library == lib->id) {
    for (size_t i = 0; i < lib->stations.size(); ++i) {
      if (lib->stations[i].ID == k.station) return static_cast<int>(i);
    }
  }
  return stationAt_;
}

QVariantList Radio::stationList() const {
  QVariantList out;
  if (Library* lib = app_.sources()->current()) {
    for (const music::Station& s : lib->stations) out.push_back(stationMap(s));
  }
  return out;
}

bool Radio::stationsOnce() const { return app_.sources()->current() && app_.sources()->current()->stationsOnce; }
bool Radio::stationsBusy() const { return app_.sources()->current() && app_.sources()->current()->stationsBusy; }
QString Radio::stationsErr() const {
  return app_.sources()->current() ? QString::fromStdString(app_.sources()->current()->stationsErr) : QString();
}

QString Radio::labelText() const { return QString::fromStdString(radioLabel(app_.ps()->radio())); }

bool Radio::own() const {
  Library* lib = app_.sources()->current();
  return lib && !app_.ps()->radio().empty() && player::splitRadioKey(app_.ps()->radio()).library == lib->id;
}

// Play order holds queue indexes, so the lookup takes two steps: with order {4, 0, 2} and at 1, n
// is 2 and q is 2, giving the third track of the queue. At the last position n runs past the order
// and the map is empty. A negative at is refused separately, because -1 would otherwise make n 0
// and name the first track.
QVariantMap Radio::next() const {
  const auto& pl = app_.pl();
  if (!pl || !own() || !app_.ps()->track()) return {};
  auto [order, at] = pl->PlayOrder();
  const size_t n = static_cast<size_t>(at) + 1;
  if (at < 0 || n >= order.size()) return {};
  const int64_t q = order[n];
  if (q < 0 || static_cast<size_t>(q) >= pl->Queue().size()) return {};
  const music::Track& t = pl->Queue()[static_cast<size_t>(q)];
  return {{"id", QString::fromStdString(t.ID)}, {"image", QString::fromStdString(t.Album.ImageURL)}};
}

QVariantMap Radio::track() const {
  const auto& t = app_.ps()->track();
  if (!own() || !t) return {};
  return {{"id", QString::fromStdString(t->ID)},
          {"name", QString::fromStdString(t->Name)},
          {"image", QString::fromStdString(t->Album.ImageURL)}};
}

}  // namespace vozo::app

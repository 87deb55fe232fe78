/*
 * Loads podcast shows page by page into per-library caches, plays them, switches subscriptions and
 * hands the results to QML as plain maps and lists. A load runs from loadShow through loadEpisodes
 * to a worker task, and the posted answer is written into the shared showData entry on the UI
 * thread. The three calls that go to a source note the library's epoch beforehand and compare it
 * in the answer, so that a result for a former account is dropped. State changes are followed by
 * bumpPage on the library, and the library's pageRevChanged signal raises rev, which makes the
 * views read again.
 */
#include "app/core/podcasts.h"

#include <QQmlEngine>

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library_pages.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

namespace {

QVariantMap showRecord(const music::Show& s) {
  return {{"id", QString::fromStdString(s.ID)},
          {"name", QString::fromStdString(s.Name)},
          {"image", QString::fromStdString(s.ImageURL)},
          {"publisher", QString::fromStdString(s.Publisher)},
          {"meta", QString::fromStdString(showMeta(s))},
          {"description", QString::fromStdString(s.Description)}};
}

// The description on one line: trimmed, line breaks made spaces.
std::string oneLine(std::string text) {
  // Line breaks are replaced before trimming, so those at either end go too: "\n a\nb " becomes "a
  // b". A CR LF pair inside the text leaves two spaces.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string episodeCount(int64_t n) { return n == 1 ? i18n::T("1 episode") : i18n::Tf("%d episodes", n); }

// "Acme" with 12 episodes gives "Acme · 12 episodes"; without a publisher the separator is left
// out as well. A count of 0 is taken as nothing to show.
std::string showMeta(const music::Show& s) {
  std::string line = s.Publisher;
  if (s.EpisodeCount > 0) line += (line.empty() ? "" : " · ") + episodeCount(s.EpisodeCount);
  return line;
}

// The App's direct children serve as the registry: the first call creates the object and parents
// it to the App, which then owns it, and later calls find it there.
Podcasts* Podcasts::of(App& app) {
  if (auto* found = app.findChild<Podcasts*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  auto* made = new Podcasts(app);
  made->setParent(&app);
  return made;
}

Podcasts* Podcasts::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  Podcasts* p = of(*a);
  // The App already owns this object as its parent. Without this call the QML engine would take
  // ownership of the singleton and delete it too.
  QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
  return p;
}

// The cache is emptied lazily, on the first access after the epoch moved. Entries dropped here
// stay alive while an answer in flight still holds them. The returned reference stays valid, since
// map nodes don't move, but its contents can be cleared by a later call.
showMap& Podcasts::shows(Library* lib) {
  held& h = held_[lib->id];
  if (h.epoch != lib->epoch) {
    h.epoch = lib->epoch;
    h.shows = {};
  }
  return h.shows;
}

Podcasts::Podcasts(App& app) : app_(app) {
  connect(app_.sources(), &Sources::librariesChanged, this, &Podcasts::watchLibraries);
  connect(app_.sources(), &Sources::librarySwitched, this, &Podcasts::pageMoved);
  connect(app_.ps(), &PlayerState::trackChanged, this, &Podcasts::aboutChanged);
  watchLibraries();
}

void Podcasts::watchLibraries() {
  // This runs again on every librariesChanged, so libraries already connected come round again.
  // Without UniqueConnection they would be connected twice and one page change would raise rev
  // twice.
  for (Library* lib : app_.sources()->allLibs()) connect(lib, &Library::pageRevChanged, this, &Podcasts::pageMoved, Qt::UniqueConnection);
  pageMoved();
}

void Podcasts::pageMoved() {
  ++rev_;
  Q_EMIT pageChanged();
}

std::string Podcasts::onScreen(Library* lib) const {
  const route& r = app_.router().shown();
  if (lib && r.page == Page::Show && r.src == lib->id) return r.id;
  return {};
}

// The cast is needed because shows() may create or empty the library's cache, so even a const read
// such as showState can drop entries of an older epoch.
std::shared_ptr<showData> Podcasts::entry(Library* lib, const std::string& id) const {
  if (!lib) return nullptr;
  showMap& m = const_cast<Podcasts*>(this)->shows(lib);
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second;
}

// A new entry goes into the map before the cache is trimmed, with its id and the show on screen
// passed along to trimCache. An entry whose first load failed is not marked loaded, so calling
// this again retries it.
void Podcasts::loadShow(Library* lib, const std::string& id) {
  if (!lib) return;
  showMap& m = shows(lib);
  auto [it, added] = m.try_emplace(id);
  if (added) {
    it->second = std::make_shared<showData>();
    trimCache(m, id, onScreen(lib));
  }
  if (!m.at(id)->page.loaded) loadEpisodes(lib, id);
}

void Podcasts::loadEpisodes(Library* lib, const std::string& id) {
  std::shared_ptr<showData> e = entry(lib, id);
  if (!e || e->page.loading) return;
  e->page.loading = true;
  e->page.err.clear();
  lib->bumpPage();
  // The number of episodes held is the next offset: with 50 held, the source is asked from 50 on.
  // The loading flag set above keeps a second call from asking for the same offset and appending
  // those episodes twice.
  const int64_t offset = static_cast<int64_t>(e->episodes.size());
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, id, offset, epoch, e] {
    Result<music::ShowPage> got = src->Show(id, offset);
    app_.post([this, lib, epoch, e, got = std::move(got)]() mutable {
      // Cleared before the epoch check, so that a dropped answer does not leave the entry loading
      // for good.
      e->page.loading = false;
      if (lib->epoch != epoch) {
        // Asked for by a former account: its play request goes with it.
        e->thenPlay = false;
        lib->bumpPage();
        return;
      }
      if (!got) {
        e->page.err = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load this podcast"));
        // A failed load gives up the pending play request, so a later retry doesn't start playback
        // unasked. Episodes already held stay.
        e->thenPlay = false;
        lib->bumpPage();
        return;
      }
      // The user's flag stands until the subscribe call in flight answers.
      const std::optional<bool> flag = e->subscribing && e->show ? std::optional(e->show->Subscribed) : std::nullopt;
      e->show = got->Show;
      if (flag) e->show->Subscribed = *flag;
      // Episodes that name no source get this library's id; a source already given is kept.
      for (music::Track& t : got->Episodes) {
        if (t.Source.empty()) t.Source = lib->id;
      }
      const bool any = !got->Episodes.empty();
      e->episodes.insert(e->episodes.end(), std::make_move_iterator(got->Episodes.begin()),
                         std::make_move_iterator(got->Episodes.end()));
      e->page.loaded = true;
      // An empty page ends the paging whatever it claims.
      e->page.more = got->More && any;
      lib->bumpPage();
      playLoaded(*e);
    });
  });
}

// With the first page already in, playLoaded starts at once. Otherwise it returns with thenPlay
// still set, and the answer in loadEpisodes calls it again.
void Podcasts::playShow(Library* lib, const std::string& id) {
  loadShow(lib, id);
  std::shared_ptr<showData> e = entry(lib, id);
  if (!e) return;
  e->thenPlay = true;
  playLoaded(*e);
}

void Podcasts::playLoaded(showData& e) {
  if (!e.thenPlay || !e.show || !e.page.loaded) return;
  // The request is spent before the checks below, so a show without episodes doesn't start playing
  // when a later page arrives.
  e.thenPlay = false;
  if (e.episodes.empty()) return;
  if (const auto& pl = app_.pl()) pl->PlayQueue(e.episodes, 0);
}

// The new state is shown before the source answers, and subscribing blocks a second toggle until
// then. A library without an account gets the sign-in prompt instead, with nothing changed.
void Podcasts::toggleSubscribe(Library* lib, const std::shared_ptr<showData>& e) {
  if (!lib || !e || !e->show || e->subscribing) return;
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  const bool on = !e->show->Subscribed;
  e->show->Subscribed = on;
  e->subscribing = true;
  lib->bumpPage();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, id = e->show->ID, on, epoch, e] {
    Error err = src->SubscribeShow(id, on);
    app_.post([this, lib, on, epoch, e, err] {
      e->subscribing = false;
      if (lib->epoch != epoch) {
        lib->bumpPage();
        return;
      }
      if (err) {
        // Puts back the state from before the click; loadEpisodes keeps the flag through pages
        // arriving meanwhile, so !on is still the right value.
        if (e->show) e->show->Subscribed = !on;
        lib->bumpPage();
        app_.sources()->actionFailed(lib, err, i18n::T("That didn't work. Try again later."));
        return;
      }
      const std::string id = e->show->ID;
      // The show is removed by id first in both cases: unsubscribing ends there, and subscribing
      // then puts a fresh copy at the front without leaving a duplicate.
      std::erase_if(lib->subscribed, [&](const music::Show& s) { return s.ID == id; });
      if (on) {
        music::Show s = *e->show;
        s.Subscribed = true;
        lib->subscribed.insert(lib->subscribed.begin(), std::move(s));
      }
      lib->bumpPage();
      app_.shell()->setToast(on ? i18n::T("Subscribed") : i18n::T("Unsubscribed"));
    });
  });
}

// subscribedOnce is set only by a successful answer, so after a failure the next call tries again.
// An empty list counts as success and is not fetched again.
void Podcasts::loadSubscribed(Library* lib) {
  if (!lib || lib->subscribedOnce || lib->subscribedBusy) return;
  lib->subscribedBusy = true;
  lib->subscribedErr.clear();
  lib->bumpPage();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, epoch] {
    Result<std::vector<music::Show>> got = src->Shows();
    app_.post([this, lib, epoch, got = std::move(got)]() mutable {
      lib->subscribedBusy = false;
      if (lib->epoch == epoch) {
        if (got) {
          lib->subscribed = std::move(*got);
          lib->subscribedOnce = true;
        } else {
          lib->subscribedErr = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load your podcasts"));
        }
      }
      lib->bumpPage();
    });
  });
}

// Without an entry the map holds just exists = false. Until the first page has arrived, hasShow is
// false and the show's own keys, such as name and count, are absent.
QVariantMap Podcasts::showState(const QString& qid) const {
  std::shared_ptr<showData> e = entry(app_.sources()->current(), qid.toStdString());
  if (!e) return {{"exists", false}};
  QVariantMap m{{"exists", true},
                {"hasShow", e->show.has_value()},
                {"loaded", e->page.loaded},
                {"loading", e->page.loading},
                {"more", e->page.more},
                {"err", QString::fromStdString(e->page.err)},
                {"episodes", static_cast<int>(e->episodes.size())}};
  if (e->show) {
    const music::Show& s = *e->show;
    m["name"] = QString::fromStdString(s.Name);
    m["image"] = QString::fromStdString(s.ImageURL);
    m["publisher"] = QString::fromStdString(s.Publisher);
    m["publisherPage"] = QString::fromStdString(s.PublisherPage);
    m["count"] = s.EpisodeCount > 0 ? QString::fromStdString(episodeCount(s.EpisodeCount)) : QString();
    m["description"] = QString::fromStdString(oneLine(s.Description));
    m["subscribed"] = s.Subscribed;
  }
  return m;
}

QVariantList Podcasts::episodes(const QString& qid, int from) const {
  QVariantList out;
  std::shared_ptr<showData> e = entry(app_.sources()->current(), qid.toStdString());
  if (!e) return out;
  // A negative start counts as 0. With 80 episodes held, from = 50 gives the last 30, and from =
  // 80 or more gives an empty list, so a view can fetch just the rows it lacks.
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < e->episodes.size(); ++i) {
    const music::Track& t = e->episodes[i];
    out.push_back(QVariantMap{{"id", QString::fromStdString(t.ID)},
                              {"source", QString::fromStdString(t.Source)},
                              {"name", QString::fromStdString(t.Name)},
                              {"published", QString::fromStdString(t.Published)},
                              {"image", QString::fromStdString(t.Album.ImageURL.empty() && e->show ? e->show->ImageURL
                                                                                                   : t.Album.ImageURL)},
                              {"duration", static_cast<double>(t.Duration)},
                              {"unavailable", t.Unavailable}});
  }
  return out;
}

void Podcasts::openShow(const QString& id) {
  route r;
  r.page = Page::Show;
  r.src = app_.sources()->current() ? app_.sources()->current()->id : std::string();
  r.id = id.toStdString();
  app_.router().open(r);
}

void Podcasts::loadShowPage(const QString& id) { loadShow(app_.sources()->current(), id.toStdString()); }
// Asks for a further page only while the source reported more. After a failed page, more keeps its
// earlier value, so the same offset can be tried again.
void Podcasts::loadMore(const QString& id) {
  std::shared_ptr<showData> e = entry(app_.sources()->current(), id.toStdString());
  if (e && e->page.more && !e->page.loading) loadEpisodes(app_.sources()->current(), id.toStdString());
}
void Podcasts::playShowCard(const QString& id) { playShow(app_.sources()->current(), id.toStdString()); }

Library* Podcasts::currentLibrary() const { return app_.sources()->current(); }

void Podcasts::playEpisodes(Library* lib, const std::string& id, int64_t index, bool skip) {
  std::shared_ptr<showData> e = entry(lib, id);
  const auto& pl = app_.pl();
  if (!e || e->episodes.empty() || !pl) return;
  // Out-of-range rows are pulled to the nearest end: with 20 episodes, 99 becomes 19 and -1
  // becomes 0. The check for an empty list has to come first, as it would make the upper bound -1,
  // below the lower one.
  const int64_t at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(e->episodes.size()) - 1);
  if (skip) pl->PlayQueue(e->episodes, at);
  else pl->PlayTrack(e->episodes, at);
}

void Podcasts::toggleSubscribeShow(const QString& id) {
  toggleSubscribe(app_.sources()->current(), entry(app_.sources()->current(), id.toStdString()));
}
void Podcasts::loadSubscribedPage() { loadSubscribed(app_.sources()->current()); }
bool Podcasts::canSubscribe() const { return app_.sources()->current() && app_.sources()->current()->can("subscribeShow"); }

QString Podcasts::aboutText(const QString& description) const {
  const QString t = description.trimmed();
  return t.isEmpty() ? QString::fromStdString(i18n::T("This episode has no description")) : t;
}

// With no track playing, the empty text makes aboutText return the line for a missing description.
QString Podcasts::about() const {
  const auto& t = app_.ps()->track();
  return aboutText(t ? QString::fromStdString(t->Description) : QString());
}

QVariantList Podcasts::subscribedList() const {
  QVariantList out;
  if (Library* lib = app_.sources()->current()) {
    for (const music::Show& s : lib->subscribed) out.push_back(showRecord(s));
  }
  return out;
}

bool Podcasts::subscribedOnce() const { return app_.sources()->current() && app_.sources()->current()->subscribedOnce; }
bool Podcasts::subscribedBusy() const { return app_.sources()->current() && app_.sources()->current()->subscribedBusy; }
QString Podcasts::subscribedErr() const {
  return app_.sources()->current() ? QString::fromStdString(app_.sources()->current()->subscribedErr) : QString();
}

}  // namespace vozo::app

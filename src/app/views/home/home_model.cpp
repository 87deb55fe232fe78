/*
 * Turns the current library's record into the state of the home page. The constructor and each
 * switch of library run follow, which ties the library's signals to refresh; refresh recomputes
 * the derived fields and then emits one changed signal for them. The decisions themselves are free
 * functions of the record, so they need no model. Getters such as canHome and error read the
 * library directly and rely on that same signal.
 */
#include "app/views/home/home_model.h"

#include <chrono>

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/playlists.h"
#include "app/core/music_folders.h"
#include "app/core/page_loads.h"
#include "app/kit/small_pieces.h"
#include "i18n/i18n.h"
#include "local/local.h"

namespace vozo::app {

// The order of the tests is the priority: a feed with sections wins even while a new one loads,
// and an error shows only when nothing is pending and there are no songs or playlists to fall back
// on.
homeChoice decideHome(const Library* lib) {
  using Shows = homeChoice::Shows;
  if (!lib) return {Shows::Empty, false};
  if (lib->home && !lib->home->Sections.empty()) return {Shows::Feed, false};
  // A library that has not started counts as pending, as does one with accounts that has not been
  // asked for its account yet; otherwise the empty home would flash up before the first answer.
  const bool pending = lib->homeLoading || !lib->started || (lib->can("account") && !lib->accountAsked);
  const bool fallback = !lib->recent.empty() || !lib->mine.empty() || !lib->saved.empty();
  // While pending, the skeleton shows if there is nothing else or if a feed may still come. With
  // recent songs and no "home" ability, a pending account gives Scroll without skeleton; with
  // "home" it gives Scroll with it.
  if (pending || fallback) return {Shows::Scroll, pending && (!fallback || lib->can("home"))};
  if (!lib->homeErr.empty()) return {Shows::Error, false};
  return {Shows::Empty, false};
}

std::string emptyHomeState(const Library* lib, bool localScanning) {
  if (!lib) return "nothing";
  if (lib->id == "local") return localScanning ? "scanning" : "local";
  // Sign-in is advised only once the account's absence is certain, not while the question is still
  // open.
  const bool accountKnown = !lib->can("account") || lib->accountAsked;
  if (lib->can("signIn") && !lib->account && accountKnown) return "signIn";
  return "nothing";
}

HomeModel::HomeModel(QObject* parent) : QObject(parent), now_(QDateTime::currentDateTime()) {
  if (App* app = App::instance()) {
    connect(app->sources(), &Sources::librarySwitched, this, &HomeModel::follow);
    connect(app->sources(), &Sources::localMusicChanged, this, &HomeModel::refresh);
  }
  follow();
}

void HomeModel::follow() {
  // The old ties go first: otherwise the library left behind would still trigger refresh, and
  // following the same library twice would refresh twice per signal.
  for (const auto& c : ties_) disconnect(c);
  ties_.clear();
  App* app = App::instance();
  lib_ = app ? app->sources()->current() : nullptr;
  if (lib_) {
    for (auto sig : {&Library::homeRevChanged, &Library::mineRevChanged, &Library::accountRevChanged}) {
      ties_.push_back(connect(lib_, sig, this, &HomeModel::refresh));
    }
  }
  refresh();
}

// Uses the time stored at construction, as the date line does, so greeting and date agree.
QString HomeModel::hello() const {
  const std::string greet = kit::greeting(now_);
  if (lib_ && lib_->account && !lib_->account->Name.empty()) {
    return QString::fromStdString(i18n::Tf("%s, %s", greet, lib_->account->Name));
  }
  return QString::fromStdString(greet);
}

void HomeModel::refresh() {
  Library* lib = lib_;
  App* app = App::instance();
  choice_ = decideHome(lib);
  using Shows = homeChoice::Shows;
  shows_ = choice_.shows == Shows::Feed     ? "feed"
           : choice_.shows == Shows::Scroll ? "scroll"
           : choice_.shows == Shows::Error  ? "error"
                                            : "empty";
  dateLine_ = QString::fromStdString(i18n::Today(std::chrono::system_clock::from_time_t(now_.toSecsSinceEpoch())));

  auto shown = std::make_shared<std::vector<music::Track>>();
  // The minimum keeps the end iterator within the list when there are fewer than eight songs.
  if (lib) shown->assign(lib->recent.begin(), lib->recent.begin() + std::min<size_t>(lib->recent.size(), 8));
  // Compares contents, not pointers, so that a refresh for some other reason does not reset the
  // list.
  if (!recent_.tracks() || *recent_.tracks() != *shown) recent_.setTracks(std::move(shown));

  playlists_.clear();
  if (lib) {
    for (const auto* list : {&lib->mine, &lib->saved}) {
      for (const music::Playlist& p : *list) playlists_.push_back(playlistRecord(p));
    }
  }
  if (choice_.shows == Shows::Feed) {
    // The rows are laid out again only for a feed that changed.
    if (!rows_.page() || *rows_.page() != *lib->home) rows_.setPage(std::make_shared<const music::Browse>(*lib->home), {}, lib);
  } else if (rows_.page()) {
    rows_.setPage(nullptr, {}, lib);
  }

  const auto& local = app ? app->sources()->local() : nullptr;
  // Includes the null check of the local source, which both uses of it below rely on.
  const bool isLocal = lib && lib->id == "local" && local;
  emptyState_ = QString::fromStdString(emptyHomeState(lib, isLocal && local->Scanning()));
  hasFolders_ = isLocal && !local->Folders().empty();
  // Comes last, so that whoever reads the properties on this signal finds them all up to date.
  Q_EMIT changed();
}

void HomeModel::retry() {
  if (App* app = App::instance(); app && lib_) app->pageLoads()->loadHome(lib_);
}

void HomeModel::addMusicFolder() {
  if (App* app = App::instance()) app::addMusicFolder(*app);
}

void HomeModel::openPlugins() {
  if (App* app = App::instance()) app->router().openPlugins();
}

void HomeModel::signIn() {
  if (App* app = App::instance(); app && lib_) app->sources()->promptSignIn(lib_);
}

}  // namespace vozo::app

#include "moc_home_model.cpp"

/*
 * Keeps the list of all libraries, derives from it and the settings the enabled ones, and moves
 * the window between them. After a change to allLibs_ or to the disabled ids, enabledChanged must
 * run before anything reads libs_, since lookups by id, the fallback library and the image headers
 * all come from its result. Switching by the user goes through the router, while activate changes
 * current_ and starts the first loads. Failed calls end in problem for loads and actionFailed for
 * user actions, which differ in how often they prompt.
 */
#include "app/core/sources.h"
#include "app/core/source_settings.h"

#include <QSignalBlocker>

#include <algorithm>

#include "app/core/accounts.h"
#include "app/core/app.h"
#include "app/core/plugin_detail.h"
#include "app/core/router.h"
#include "app/core/browses.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/search.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/fetch.h"
#include "music/log.h"
#include "plugin/plugin.h"

namespace vozo::app {

Sources::Sources(App& app) : app_(app), settings_(std::make_unique<SourceSettings>(app)) {}

// Defined here because the header only declares SourceSettings, and the unique_ptr needs the
// complete type to delete it.
Sources::~Sources() = default;

Library* Sources::makeLibrary(std::shared_ptr<music::Source> src) {
  // The records live as long as the App: posted answers may still name a
  // library that was replaced or removed.
  return new Library(std::move(src), &app_);
}

void Sources::make() {
  std::shared_ptr<local::Source> localSrc = local::Source::NewDeferred(app_.folders().userDataDir("local"));
  local_ = localSrc;
  // The local library goes in first and the rest are appended, so the front of the list is what
  // enabledChanged falls back to and what the change hook below reports.
  allLibs_ = {makeLibrary(localSrc)};

  plugins_ = plugin::Discover(app_.folders().userDataDir("plugins"), app_.folders().userDataDir("plugin-data"));
  // The hook holds its own reference to the header list, not to this object, so it can be called
  // from the fetcher's tasks.
  music::ImageHeaders = [h = headers_](const http::Url& url) { return h->image(url.text); };
  for (const auto& p : plugins_) {
    // An id can belong to one library only: the first plug-in found with it wins, and one that
    // repeats the local library's id gets none. A skipped plug-in stays in plugins_, so shutdown
    // still closes it.
    const bool taken = std::any_of(allLibs_.begin(), allLibs_.end(), [&](Library* l) { return l->id == p->ID(); });
    if (taken) continue;
    allLibs_.push_back(makeLibrary(p));
  }
  enabledChanged();

  Library* first = libs_.front();
  // libOf sees enabled libraries only, so a saved source that has since been disabled leaves
  // `first` at the front one.
  if (Library* saved = libOf(app_.settings().source)) first = saved;
  current_ = first;
  Q_EMIT librarySwitched();
  route home;
  home.src = first->id;
  app_.router().start(home);

  localSrc->OnChange([this] {
    app_.post([this] {
      Q_EMIT localMusicChanged();
      if (!allLibs_.empty()) libraryChanged(allLibs_.front());
    });
  });
}

void Sources::enabledChanged() {
  libs_.clear();
  for (Library* l : allLibs_) {
    const auto& off = app_.settings().disabledPlugins;
    if (std::find(off.begin(), off.end(), l->id) == off.end()) libs_.push_back(l);
  }
  // With every id disabled the first library is enabled anyway; the settings are left as they are.
  if (libs_.empty() && !allLibs_.empty()) libs_.push_back(allLibs_.front());
  headerPlugins::list on;
  for (Library* l : libs_) {
    if (auto p = std::dynamic_pointer_cast<plugin::Plugin>(l->src)) on.push_back(p);
  }
  // The list is replaced as a whole, so a plug-in just disabled stops supplying image headers
  // here.
  headers_->store(std::move(on));
  Q_EMIT librariesChanged();
}

void Sources::setPluginEnabled(Library* lib, bool on) {
  std::vector<std::string> off;
  // The id is dropped first and added back only when disabling, so it never appears twice: with
  // "a" and "b" disabled, disabling "b" again gives "a", then "a", "b".
  for (const std::string& id : app_.settings().disabledPlugins) {
    if (id != lib->id) off.push_back(id);
  }
  if (!on) {
    // Returns before the settings are touched, so a refused request changes nothing.
    if (libs_.size() == 1 && libs_.front() == lib) return;
    off.push_back(lib->id);
  }
  app_.editSettings().disabledPlugins = off;
  enabledChanged();
  if (!on) {
    // Comes after enabledChanged, because leaveCurrent goes to the front of libs_, which must no
    // longer be this library.
    if (lib == current_) leaveCurrent();
    if (auto p = std::dynamic_pointer_cast<plugin::Plugin>(lib->src)) app_.runWorker([p] { p->Close(); });
  }
  app_.changed();
}

Library* Sources::add(std::shared_ptr<music::Source> src) {
  Library* lib = makeLibrary(std::move(src));
  allLibs_.push_back(lib);
  enabledChanged();
  return lib;
}

Library* Sources::install(std::shared_ptr<plugin::Plugin> p) {
  Library* lib = makeLibrary(p);
  auto at = std::find_if(allLibs_.begin(), allLibs_.end(), [&](Library* l) { return l->id == lib->id; });
  if (at == allLibs_.end()) {
    allLibs_.push_back(lib);
    plugins_.push_back(p);
    enabledChanged();
    return lib;
  }
  Library* old = *at;
  *at = lib;
  if (auto oldPlugin = std::dynamic_pointer_cast<plugin::Plugin>(old->src)) {
    std::erase(plugins_, oldPlugin);
    // Closing runs on a worker to keep the UI thread free; the captured pointer keeps the plug-in
    // alive until then.
    app_.runWorker([oldPlugin] { oldPlugin->Close(); });
  }
  plugins_.push_back(p);
  enabledChanged();
  // The old record still exists, so the pointers can be compared. current_ is set directly rather
  // than through activate: the id is unchanged, so there is no new source to save, and the page
  // shown stays and loads again from the new library.
  if (current_ == old) {
    current_ = lib;
    Q_EMIT librarySwitched();
    startLibrary(lib);
    reload(app_.router().shown());
  }
  return lib;
}

void Sources::remove(Library* lib, const std::shared_ptr<plugin::Plugin>& p) {
  std::erase(allLibs_, lib);
  std::erase(plugins_, p);
  enabledChanged();
  if (current_ == lib) leaveCurrent();
}

void Sources::promptSignIn(Library* lib) {
  Accounts::of(app_)->promptSignIn(lib);
  if (lib->can("signIn")) Q_EMIT signInRequested(lib);
}

void Sources::applyRemedy(Library* lib) {
  if (!lib) return;
  const QString what = lib->remedy();
  if (what == QLatin1String("sign-in")) {
    promptSignIn(lib);
  } else if (what == QLatin1String("setup")) {
    app_.router().openPlugins();
    app_.pluginDetail()->openPluginDetail(lib);
  }
}

Library* Sources::libOf(const std::string& id) const {
  for (Library* l : libs_) {
    if (l->id == id) return l;
  }
  return nullptr;
}

Library* Sources::trackLib(const music::Track& t) const {
  if (Library* l = libOf(t.Source)) return l;
  return current_;
}

std::shared_ptr<music::Source> Sources::byID(const std::string& id) const {
  Library* l = libOf(id);
  return l ? l->src : nullptr;
}

void Sources::startLibrary(Library* lib) {
  if (!lib || lib->started) return;
  // Set before the loads, so a call made while they start does not repeat them. A failed load does
  // not clear it.
  lib->started = true;
  app_.pageLoads()->loadAccount(lib);
  app_.pageLoads()->loadMine(lib);
  app_.pageLoads()->loadHome(lib);
}

void Sources::activate(Library* lib) {
  if (!lib || lib == current_) return;
  // Changed before the signal, so that listeners reading current() get the new library.
  current_ = lib;
  Q_EMIT librarySwitched();
  app_.editSettings().source = lib->id;
  (void)app_.editSettings().save();
  app_.search()->dismissSuggestions();
  app_.search()->cancelQuickSearch();
  app_.shell()->setAccountOpen(false);
  app_.shell()->setSearchOpen(false);
  startLibrary(lib);
}

void Sources::switchTo(const std::string& id) {
  Library* lib = libOf(id);
  if (!lib || lib == current_) return;
  route home;
  home.src = id;
  app_.router().open(home);
}

void Sources::leaveCurrent() {
  if (libs_.empty()) return;
  Library* first = libs_.front();
  // The plug-ins page stays open when its source goes, unless now playing covers it: the source is
  // switched in place and the route only gets the new id. In the other cases the first library's
  // home opens.
  if (app_.router().shown().page != Page::Plugins || app_.nowPlaying()->isOpen()) {
    switchTo(first->id);
    return;
  }
  activate(first);
  route r = app_.router().shown();
  r.src = first->id;
  app_.router().retarget(r);
}

std::string Sources::problem(Library* lib, const Error& err, const std::string& message) {
  log::Printf("source %s: %s: %v", lib ? lib->id : std::string(), message, err);
  if (lib && Is(err, music::ErrSignIn)) {
    lib->needsSignIn = true;
    lib->bumpAccount();
    // The state is updated at each failure but the prompt comes once per library: a second failed
    // load only logs and returns its text.
    if (!lib->askedSignIn) {
      lib->askedSignIn = true;
      promptSignIn(lib);
    }
  } else if (lib && Is(err, music::ErrSetup)) {
    lib->needsSetup = true;
    lib->setupReason = music::Reason(err);
    lib->bumpAccount();
    if (!lib->askedSetup) {
      lib->askedSetup = true;
      app_.router().openPlugins();
    }
  }
  return problemText(lib, err, message);
}

std::string Sources::problemText(const Library* lib, const Error& err, const std::string& message) {
  // Must come first, as the wordings below need the library's name.
  if (!lib) return message + ": " + err.Message();
  if (Is(err, music::ErrSignIn)) return i18n::Tf("Sign in to %s to see this", lib->name());
  if (Is(err, music::ErrSetup)) {
    std::string reason = music::Reason(err);
    if (!reason.empty()) return reason;
    return i18n::Tf("%s needs setting up first", lib->name());
  }
  if (Is(err, music::ErrUnsupported)) return message;
  return message + ": " + err.Message();
}

// Unlike problem, this ignores the asked flags, since the user is waiting for an answer to each
// action. The toast carries the message alone; the error's own text goes to the log.
void Sources::actionFailed(Library* lib, const Error& err, const std::string& message) {
  log::Printf("source %s: %s: %v", lib ? lib->id : std::string(), message, err);
  if (lib && Is(err, music::ErrSignIn)) {
    promptSignIn(lib);
    return;
  }
  if (lib && Is(err, music::ErrSetup)) {
    lib->needsSetup = true;
    lib->setupReason = music::Reason(err);
    lib->bumpAccount();
    app_.router().openPlugins();
    return;
  }
  app_.shell()->setToast(message);
}

void Sources::playFailed(const std::string& id, const Error& err) {
  Library* lib = libOf(id);
  if (!lib) return;
  (void)problem(lib, err, i18n::T("Couldn't play this song"));
}

void Sources::libraryChanged(Library* lib) {
  if (!lib) return;
  // Taken out before forget and put back after it, whether or not the library is shown, so home
  // and liked songs stay until the new loads answer.
  auto home = std::move(lib->home);
  auto browses = std::move(lib->browses);
  auto liked = std::move(lib->liked);
  // The shown page keeps its data, so it does not flash empty while it reloads.
  const bool shown = app_.router().shown().src == lib->id;
  std::optional<music::Playlist> keptPl;
  std::shared_ptr<searchData> keptSearch;
  std::optional<artistData> keptArtist;
  std::optional<albumData> keptAlbum;
  std::vector<music::Track> keptLiked;
  paged keptLikedPaged;
  if (shown) {
    // The count check matters: indexing a missing key would insert an empty playlist and keep that
    // as the page's data.
    if (app_.router().shown().page == Page::Playlist && lib->playlists.count(app_.router().shown().id)) keptPl = lib->playlists[app_.router().shown().id];
    if (app_.router().shown().page == Page::Search && lib->searches.count(searchKey(app_.router().shown()))) keptSearch = lib->searches[searchKey(app_.router().shown())];
    if (app_.router().shown().page == Page::Artist && lib->artists.count(app_.router().shown().id)) keptArtist = lib->artists[app_.router().shown().id];
    if (app_.router().shown().page == Page::Album && lib->albums.count(app_.router().shown().id)) keptAlbum = lib->albums[app_.router().shown().id];
    if (app_.router().shown().page == Page::Liked) {
      keptLiked = lib->likedList;
      keptLikedPaged = lib->likedPaged;
    }
  }
  {
    // The views hear of the change only once the shown page's data is back:
    // told in between, a page would find its data gone and stay empty.
    const QSignalBlocker quiet(lib);
    lib->forget();
  }
  lib->home = std::move(home);
  lib->browses = std::move(browses);
  lib->liked = std::move(liked);
  if (keptPl) lib->playlists[app_.router().shown().id] = *keptPl;
  if (keptSearch) lib->searches[searchKey(app_.router().shown())] = keptSearch;
  // Requests under way belong to the former content; their answers are dropped.
  if (keptArtist && keptArtist->page) {
    keptArtist->loading = keptArtist->following = false;
    lib->artists[app_.router().shown().id] = *keptArtist;
  }
  // An entry whose album never arrived is not put back, so the page loads it from nothing.
  if (keptAlbum && keptAlbum->album) {
    keptAlbum->loading = keptAlbum->saving = false;
    lib->albums[app_.router().shown().id] = *keptAlbum;
  }
  if (shown && app_.router().shown().page == Page::Liked) {
    lib->likedList = std::move(keptLiked);
    lib->likedPaged = keptLikedPaged;
    // A page request under way belongs to the former content; its answer is dropped.
    lib->likedPaged.loading = false;
  }
  // The signals blocked during forget are made up for here, once the kept data is in place.
  lib->bumpLiked();
  lib->bumpPl();
  lib->bumpPage();
  // Only the browse page shown survives: of "a", "b" and "c" with "b" shown, "b" is left; with
  // another page or library shown, none is.
  for (auto it = lib->browses.begin(); it != lib->browses.end();) {
    const bool shownPage = shown && app_.router().shown().page == Page::Browse && app_.router().shown().id == it->first;
    // A request under way belongs to the former content; its answer is dropped.
    if (shownPage) it->second.loading = false;
    it = shownPage ? std::next(it) : lib->browses.erase(it);
  }
  app_.pageLoads()->loadMine(lib);
  app_.pageLoads()->loadHome(lib);
  if (shown) reload(app_.router().shown());
}

void Sources::reload(const route& r) {
  if (r.page == Page::Browse) {
    if (Library* lib = libOf(r.src)) app_.browses()->loadBrowse(lib, r.id, true);
    return;
  }
  app_.router().load(r);
}

}  // namespace vozo::app

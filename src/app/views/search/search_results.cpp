/*
 * Turns the router's shown search route and the current library's cached searches into what QML
 * reads. follow takes over the route and the library, then refresh looks the entry up, refills the
 * song model if needed and emits changed. The getters work from route_, lib_ and data_ at the
 * moment they are called. loadMore, chooseKind and openCard change no member; they hand a request
 * to the search service or the router.
 */
#include "app/views/search/search_results.h"

#include "app/core/search.h"
#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/podcasts.h"
#include "i18n/i18n.h"

namespace vozo::app {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

const std::vector<searchKind>& searchKinds() {
  static const std::vector<searchKind> kinds = {{"tracks", "Songs", ""},
                                                {"artists", "Artists", "artist"},
                                                {"albums", "Albums", "album"},
                                                {"playlists", "Playlists", "playlist"},
                                                {"shows", "Podcasts", "show"}};
  return kinds;
}

// An empty cap marks a kind that needs no library support. Without a library the loop stops after
// the first row, so the songs row must stay first in searchKinds: a row with a capability in front
// would leave the result empty.
std::vector<searchKind> searchKindsOf(const Library* lib) {
  std::vector<searchKind> out;
  for (const searchKind& k : searchKinds()) {
    if (*k.cap == '\0' || (lib && lib->can(k.cap))) out.push_back(k);
    if (!lib) break;
  }
  return out;
}

SearchResults::SearchResults(QObject* parent) : QObject(parent) {
  App* a = App::instance();
  if (!a) return;
  connect(&a->router(), &Router::routeChanged, this, &SearchResults::follow);
  connect(a->sources(), &Sources::librarySwitched, this, &SearchResults::follow);
  follow();
  // A route whose search is not cached yet is fetched by the page itself.
  if (!data_ && route_.page == Page::Search) a->search()->loadSearch(false, route_);
  // On another page follow returns before its own refresh, so this call sets the first state
  // either way, and it picks up an entry that loadSearch may have put in the cache.
  refresh();
}

void SearchResults::follow() {
  App* a = App::instance();
  const route& shown = a->router().shown();
  // Routes of other pages are ignored, so the last search stays in place while the user is
  // elsewhere.
  if (shown.page != Page::Search) return;
  route_ = shown;
  if (lib_ != a->sources()->current()) {
    // The old library's connection must go before lib_ moves on; otherwise a page change there
    // would still refresh this object.
    disconnect(pageWatch_);
    lib_ = a->sources()->current();
    if (lib_) pageWatch_ = connect(lib_, &Library::pageRevChanged, this, &SearchResults::refresh);
  }
  refresh();
}

void SearchResults::refresh() {
  // Starting from null makes a missing library or an uncached search read as not existing. The
  // shared pointer keeps the entry alive while it is shown, even if the library drops it.
  data_.reset();
  if (lib_) {
    auto it = lib_->searches.find(searchKey(route_));
    if (it != lib_->searches.end()) data_ = it->second;
  }
  // The song list is reset only when its songs changed.
  const size_t n = data_ ? data_->res.Tracks.size() : 0;
  // The entry's address and its number of songs decide: a further page that grows 50 songs to 100
  // resets the model, a changed loading flag does not. The model receives its own copy of the
  // songs.
  if (data_.get() != shownData_ || n != shownTracks_) {
    shownData_ = data_.get();
    shownTracks_ = n;
    tracks_.setTracks(data_ ? std::make_shared<const std::vector<music::Track>>(data_->res.Tracks) : nullptr);
  }
  Q_EMIT changed();
}

QString SearchResults::title() const { return q("\u201C" + route_.query + "\u201D"); }

QString SearchResults::overline() const {
  // The number is that of the songs fetched so far, so it waits until a page has loaded.
  if (route_.kind == "tracks" && data_ && data_->page.loaded) {
    return q(i18n::Tf("Search · %s", i18n::Songs(static_cast<int64_t>(data_->res.Tracks.size()))));
  }
  return q(i18n::T("Search"));
}

QStringList SearchResults::kinds() const {
  QStringList out;
  const auto shown = searchKindsOf(lib_);
  // A single kind leaves nothing to choose, so the list of tabs is empty.
  if (shown.size() < 2) return out;
  for (const searchKind& k : shown) out.push_back(q(i18n::T(k.label)));
  return out;
}

// Counts in the same filtered list as kinds and chooseKind, so positions agree: albums are at 2
// when the library can show artists, at 1 when it cannot. An unlisted kind falls back to 0, songs.
int SearchResults::kindIndex() const {
  const auto shown = searchKindsOf(lib_);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (route_.kind == shown[i].kind) return static_cast<int>(i);
  }
  return 0;
}

QVariantList SearchResults::cards() const {
  QVariantList out;
  if (!data_) return out;
  const music::SearchResult& r = data_->res;
  auto card = [](const std::string& id, const std::string& name, const std::string& sub, const std::string& cover,
                 bool round = false) {
    return QVariantMap{{"id", q(id)}, {"name", q(name)}, {"sub", q(sub)}, {"cover", q(cover)}, {"round", round}};
  };
  if (route_.kind == "albums") {
    // The album card's record: its own keys beside the plain card's.
    const bool actions = lib_ && lib_->can("album");
    for (const auto& a : r.Albums) {
      QVariantMap m = card(a.ID, a.Name, albumLine(a), a.ImageURL);
      m["image"] = q(a.ImageURL);
      m["subtitle"] = q(albumLine(a));
      m["actions"] = actions;
      out.push_back(m);
    }
  } else if (route_.kind == "artists") {
    for (const auto& a : r.Artists) out.push_back(card(a.ID, a.Name, {}, a.ImageURL, true));
  } else if (route_.kind == "playlists") {
    for (const auto& p : r.Playlists) out.push_back(card(p.ID, p.Name, p.Owner, p.ImageURL));
  } else if (route_.kind == "shows") {
    for (const auto& s : r.Shows) {
      QVariantMap m = card(s.ID, s.Name, s.Publisher, s.ImageURL);
      m["meta"] = q(showMeta(s));
      m["description"] = q(s.Description);
      out.push_back(m);
    }
  }
  return out;
}

void SearchResults::loadMore() {
  if (lib_ && data_) App::instance()->search()->moreResults(lib_, route_);
}

void SearchResults::chooseKind(int i) {
  const auto shown = searchKindsOf(lib_);
  // Choosing the tab already shown does nothing.
  if (i < 0 || static_cast<size_t>(i) >= shown.size() || route_.kind == shown[i].kind) return;
  route r = route_;
  // Only this copy gets the new kind; route_ itself is set in follow, from the router's shown
  // route.
  r.kind = shown[i].kind;
  App::instance()->router().show(r);
}

// The id does not tell what it names, so the route's kind picks the page, and src is carried over
// from the search. A kind without cards, such as songs, opens nothing.
void SearchResults::openCard(const QString& id) {
  App* a = App::instance();
  route r;
  r.src = route_.src;
  r.id = id.toStdString();
  if (route_.kind == "artists") {
    if (!lib_ || !lib_->can("artist")) return;
    r.page = Page::Artist;
  } else if (route_.kind == "albums") {
    r.page = Page::Album;
  } else if (route_.kind == "playlists") {
    r.page = Page::Playlist;
  } else if (route_.kind == "shows") {
    r.page = Page::Show;
  } else {
    return;
  }
  a->router().open(r);
}

}  // namespace vozo::app

#include "moc_search_results.cpp"

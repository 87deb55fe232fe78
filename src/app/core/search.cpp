// Search: the dialog's quick results and suggestions, each debounced and
// guarded by a generation so that only the latest text's answer shows; the
// search page's cached searches, fetched page by page; the search history.
// Every answer comes back through post.
#include <QVariantMap>

#include "app/core/app.h"
#include "app/kit/small_pieces.h"
#include "i18n/i18n.h"
#include "music/log.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

std::string artistNames(const std::vector<music::Artist>& artists) {
  std::string out;
  for (const music::Artist& a : artists) {
    if (!out.empty()) out += ", ";
    out += a.Name;
  }
  return out;
}

// The items of one kind a search holds; all of them for a kind not listed.
size_t heldOfKind(const music::SearchResult& r, const std::string& kind) {
  if (kind == "tracks") return r.Tracks.size();
  if (kind == "artists") return r.Artists.size();
  if (kind == "albums") return r.Albums.size();
  if (kind == "playlists") return r.Playlists.size();
  if (kind == "shows") return r.Shows.size();
  return r.Len();
}

template <class T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::string albumLine(const music::Album& a) {
  std::string line = artistNames(a.Artists);
  if (a.Released.size() >= 4) {
    if (!line.empty()) line += " · ";
    line += a.Released.substr(0, 4);
  }
  return line;
}

void App::setQuery(const std::string& text) {
  if (query == text) return;
  query = text;
  Q_EMIT queryChanged();
}

void App::bumpQuick() {
  ++quick.rev;
  Q_EMIT quickRevChanged();
}

void App::bumpSuggest() {
  ++suggestions.rev;
  Q_EMIT suggestRevChanged();
}

void App::openSpotlight() {
  if (!current_ || !current_->can("search")) return;
  setNowPlaying(false);
  closePeek();
  setAccountOpen(false);
  setSearchOpen(true);
}

void App::runQuickSearch(const QString& text) {
  const std::string t = text.trimmed().toStdString();
  quickTimer_.stop();
  const int g = ++quick.gen;
  Library* lib = current_;
  if (t.empty() || !lib || !lib->can("search")) {
    if (t.empty()) quick.sourceID.clear();
    quick.query = t;
    quick.clearResults();
    bumpQuick();
    return;
  }
  // The previous text's results stay on screen until the new answer lands.
  quick.query = t;
  quick.sourceID = lib->id;
  quick.loading = true;
  bumpQuick();
  pendingQuick_ = {lib->src, t, lib->id, lib->can("album"), lib->can("playlist"), g};
  quickTimer_.start(debounce ? *debounce : lib->id == "local" ? 40ms : 180ms);
}

void App::quickFired() {
  runWorker([this, ask = pendingQuick_] {
    std::vector<music::Track> tracks;
    std::vector<music::Album> albums;
    std::vector<music::Playlist> playlists;
    std::optional<Error> failed;
    if (Result<music::SearchResult> got = ask.src->Search(ask.text, "tracks", 0)) {
      for (size_t i = 0; i < got->Tracks.size() && i < 4; ++i) {
        tracks.push_back(std::move(got->Tracks[i]));
        if (tracks.back().Source.empty()) tracks.back().Source = ask.libId;
      }
    } else {
      failed = got.error();
    }
    if (ask.albums) {
      if (Result<music::SearchResult> got = ask.src->Search(ask.text, "albums", 0)) {
        if (got->Albums.size() > 2) got->Albums.resize(2);
        albums = std::move(got->Albums);
      }
    }
    if (ask.playlists) {
      if (Result<music::SearchResult> got = ask.src->Search(ask.text, "playlists", 0)) {
        if (got->Playlists.size() > 2) got->Playlists.resize(2);
        playlists = std::move(got->Playlists);
      }
    }
    post([this, ask, tracks = std::move(tracks), albums = std::move(albums), playlists = std::move(playlists),
          failed]() mutable {
      if (ask.gen != quick.gen) return;
      quick.loading = false;
      quick.tracks = std::move(tracks);
      quick.albums = std::move(albums);
      quick.playlists = std::move(playlists);
      // Said the way the search page says it, but neither logged nor
      // prompting: the page does that when the user asks for it.
      quick.err = failed ? problemText(libOf(ask.libId), *failed, i18n::T("The search failed")) : std::string();
      bumpQuick();
    });
  });
}

void App::cancelQuickSearch() {
  quickTimer_.stop();
  ++quick.gen;
  quick.sourceID.clear();
  quick.query.clear();
  quick.clearResults();
  bumpQuick();
}

void App::suggest(const std::string& text) {
  if (text == suggestions.query) return;
  dismissSuggestions();
  suggestions.query = text;
  Library* lib = current_;
  if (!lib || !lib->can("suggest")) return;
  suggestions.loading = true;
  bumpSuggest();
  pendingSuggest_ = {lib->src, text, lib->id, false, false, suggestions.gen};
  suggestTimer_.start(debounce ? *debounce : 220ms);
}

void App::suggestFired() {
  runWorker([this, ask = pendingSuggest_] {
    Result<std::vector<std::string>> got = ask.src->Suggest(ask.text);
    post([this, ask, got = std::move(got)] {
      // The text alone cannot tell a former source's answer for the same text.
      if (ask.gen != suggestions.gen || ask.text != suggestions.query) return;
      suggestions.loading = false;
      suggestions.failed = !got;
      suggestions.items.clear();
      if (got) suggestions.items.assign(got->begin(), got->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(got->size(), 10)));
      bumpSuggest();
    });
  });
}

void App::dismissSuggestions() {
  suggestTimer_.stop();
  ++suggestions.gen;
  suggestions.reset();
  bumpSuggest();
}

void App::submitSearch(const QString& text) {
  const std::string t = text.trimmed().toStdString();
  if (t.empty()) return;
  setQuery(t);
  setSearchOpen(false);
  search(t);
}

QVariantMap App::quickView() {
  drawn_ = quick;
  QVariantList tracks, albums, playlists;
  for (const music::Track& t : quick.tracks) {
    tracks.push_back(QVariantMap{{"id", q(t.ID)},
                                 {"name", q(t.Name)},
                                 {"line", q(t.ArtistNames())},
                                 {"end", q(kit::clock(std::chrono::milliseconds(t.Duration)))},
                                 {"cover", q(t.Album.ImageURL)}});
  }
  for (const music::Album& a : quick.albums) {
    albums.push_back(QVariantMap{{"id", q(a.ID)}, {"name", q(a.Name)}, {"line", q(albumLine(a))},
                                 {"end", q(i18n::T("Album"))}, {"cover", q(a.ImageURL)}});
  }
  for (const music::Playlist& p : quick.playlists) {
    playlists.push_back(QVariantMap{{"id", q(p.ID)}, {"name", q(p.Name)}, {"line", q(p.Owner)},
                                    {"end", q(i18n::T("Playlist"))}, {"cover", q(p.ImageURL)}});
  }
  std::string message;
  if (tracks.isEmpty() && albums.isEmpty() && playlists.isEmpty()) {
    message = quick.loading ? i18n::T("Loading…") : !quick.err.empty() ? quick.err : i18n::T("Nothing found");
  }
  return {{"tracks", tracks}, {"albums", albums}, {"playlists", playlists}, {"message", q(message)},
          {"loading", quick.loading}};
}

void App::pickQuick(const QString& kind, int index) {
  // Closing clears the quick results: act on what was drawn.
  const quickSearchState shown = drawn_;
  setSearchOpen(false);
  if (index < 0) return;
  const auto at = static_cast<size_t>(index);
  if (kind == QLatin1String("track") && at < shown.tracks.size()) {
    if (pl_) pl_->PlayTrack(shown.tracks, index);
  } else if (kind == QLatin1String("album") && at < shown.albums.size()) {
    route r;
    r.page = Page::Album;
    r.src = shown.sourceID;
    r.id = shown.albums[at].ID;
    router_->open(r);
  } else if (kind == QLatin1String("playlist") && at < shown.playlists.size()) {
    route r;
    r.page = Page::Playlist;
    r.src = shown.sourceID;
    r.id = shown.playlists[at].ID;
    router_->open(r);
  }
}

QStringList App::suggestionChips(const QString& text) const {
  QStringList chips;
  if (suggestions.query != text.trimmed().toStdString()) return chips;
  for (size_t i = 0; i < suggestions.items.size() && i < 5; ++i) chips.push_back(q(suggestions.items[i]));
  return chips;
}

QStringList App::recentSearches() const {
  QStringList out;
  for (size_t i = 0; i < settings.searchHistory.size() && i < 6; ++i) out.push_back(q(settings.searchHistory[i]));
  return out;
}

QString App::sourceMenuName() const {
  if (!current_ || current_->id == "local") return QStringLiteral("Vozo Music");
  return q(current_->name());
}

void App::search(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty() || !current_) return;
  route r;
  r.page = Page::Search;
  r.src = current_->id;
  r.query = t;
  // A new search opens in the kind last shown for this source.
  r.kind = current_->searched && !current_->searched->kind.empty() ? current_->searched->kind : "tracks";
  searchFor(std::move(r));
}

void App::searchFor(route r) {
  rememberSearch(r.query);
  dismissSuggestions();
  cancelQuickSearch();
  if (r == router_->shown()) {
    setNowPlaying(false);
    loadSearch(true, r);
    return;
  }
  router_->open(std::move(r));
}

void App::loadSearch(bool force, const route& r) {
  Library* lib = libOf(r.src);
  if (!lib) return;
  const std::string key = searchKey(r);
  if (!force && lib->searches.count(key)) return;
  lib->searches[key] = std::make_shared<searchData>();
  trimCache(lib->searches, key, {}, 12);
  lib->bumpPage();
  moreResults(lib, r);
}

void App::moreResults(Library* lib, const route& r) {
  auto it = lib->searches.find(searchKey(r));
  if (it == lib->searches.end()) return;
  std::shared_ptr<searchData> data = it->second;
  if (data->page.loading) return;
  data->page.loading = true;
  data->page.err.clear();
  lib->bumpPage();
  // Each kind is its own list at the source: its next page starts after
  // the items of that kind, whatever else the entry holds.
  const auto offset = static_cast<int64_t>(heldOfKind(data->res, r.kind));
  runWorker([this, lib, src = lib->src, data, r, offset] {
    Result<music::SearchResult> got = src->Search(r.query, r.kind, offset);
    post([this, lib, data, got = std::move(got)]() mutable {
      data->page.loading = false;
      if (!got) {
        data->page.err = problem(lib, got.error(), i18n::T("The search failed"));
        lib->bumpPage();
        return;
      }
      for (music::Track& t : got->Tracks) {
        if (t.Source.empty()) t.Source = lib->id;
      }
      const bool some = got->Len() > 0;
      append(data->res.Tracks, got->Tracks);
      append(data->res.Albums, got->Albums);
      append(data->res.Artists, got->Artists);
      append(data->res.Playlists, got->Playlists);
      append(data->res.Shows, got->Shows);
      data->page.loaded = true;
      data->page.more = got->More && some;
      lib->bumpPage();
    });
  });
}

void App::rememberSearch(const std::string& text) {
  std::vector<std::string> history{text};
  for (const std::string& old : settings.searchHistory) {
    if (history.size() >= 20) break;
    if (old != text) history.push_back(old);
  }
  settings.searchHistory = std::move(history);
  if (Error err = settings.save()) log::Printf("app: saving settings: %v", err);
  bumpSettings();
}

void App::clearSearchHistory() {
  settings.searchHistory.clear();
  if (Error err = settings.save()) log::Printf("app: saving settings: %v", err);
  bumpSettings();
}

void App::clearSearch() {
  if (current_) {
    current_->searched.reset();
    current_->bumpPage();
  }
  setQuery({});
  dismissSuggestions();
  cancelQuickSearch();
  if (router_->shown().page == Page::Search && !nowPlaying_) router_->open(route{});
}

}  // namespace vozo::app

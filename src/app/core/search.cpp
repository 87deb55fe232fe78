/*
 * Turns typed text into quick results, suggestion chips and a cached search page. Quick searches
 * and suggestions wait on single-shot timers, ask the source on a worker and post the answer back,
 * where a generation number decides whether it may still land. Submitting text goes through
 * searchFor, which records the history and opens or reloads the page's route. The page's own
 * results live in the library, one shared entry a search key, and grow page by page through
 * moreResults. State is changed on the UI thread, in the posted halves of the tasks.
 */
#include "app/core/search.h"

#include <QVariantMap>

#include "app/core/shell.h"
#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/library_pages.h"
#include "app/core/now_playing.h"
#include "app/core/peek.h"
#include "app/kit/small_pieces.h"
#include "i18n/i18n.h"
#include "music/log.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// The items of one kind a search holds; all of them for a kind not listed.
size_t heldOfKind(const music::SearchResult& r, const std::string& kind) {
  // The count serves as the next page's offset: with 50 tracks and 20 albums held, "tracks" goes
  // on at 50, not at 70.
  if (kind == "tracks") return r.Tracks.size();
  if (kind == "artists") return r.Artists.size();
  if (kind == "albums") return r.Albums.size();
  if (kind == "playlists") return r.Playlists.size();
  if (kind == "shows") return r.Shows.size();
  return r.Len();
}

// Moves the items over one by one, so `from` keeps its length but its elements are left without
// dependable contents.
template <class T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::string albumLine(const music::Album& a) { return albumSubtitle(a, false); }

Search::Search(App& app) : QObject(&app), app_(app) {
  // Both timers fire once per start, and starting one again restarts its wait, so fast typing
  // leads to one request after the last key.
  quickTimer_.setSingleShot(true);
  connect(&quickTimer_, &QTimer::timeout, this, &Search::quickFired);
  suggestTimer_.setSingleShot(true);
  connect(&suggestTimer_, &QTimer::timeout, this, &Search::suggestFired);
  // The recent searches are part of the settings, so a settings change of any kind makes the
  // dialog read them again.
  connect(&app, &App::settingsChanged, this, &Search::recentChanged);
  connect(app.sources(), &Sources::librarySwitched, this, &Search::sourceNameChanged);
}

void Search::setQuery(const std::string& text) {
  if (query_ == text) return;
  query_ = text;
  Q_EMIT queryChanged();
  // The chips depend on the query as well as on the suggestions: chips held for another text must
  // vanish as soon as the text changes.
  Q_EMIT chipsChanged();
}

void Search::publishQuick() {
  // The row getters, the message and pickQuick read this copy, so a change to quick_ stays
  // invisible until it is published here.
  drawn_ = quick_;
  Q_EMIT quickChanged();
}

void Search::publishSuggestions() { Q_EMIT chipsChanged(); }

void Search::openSpotlight() {
  Library* lib = app_.sources()->current();
  if (!lib || !lib->can("search")) return;
  // The player view, the peek and the account panel are closed first, so the dialog does not open
  // beneath or beside them. When the source cannot search, they stay as they are.
  app_.nowPlaying()->setOpen(false);
  app_.peek()->closePeek();
  app_.shell()->setAccountOpen(false);
  app_.shell()->setSearchOpen(true);
}

void Search::runQuickSearch(const QString& text) {
  const std::string t = text.trimmed().toStdString();
  quickTimer_.stop();
  // Raised before the early return below, so even an empty text turns away the answer of a search
  // already running. With "ab" at 4 and "abc" at 5, the late answer for "ab" fails the comparison
  // in quickFired.
  const int g = ++quick_.gen;
  Library* lib = app_.sources()->current();
  if (t.empty() || !lib || !lib->can("search")) {
    if (t.empty()) quick_.sourceID.clear();
    quick_.query = t;
    quick_.clearResults();
    publishQuick();
    return;
  }
  // The previous text's results stay on screen until the new answer lands.
  quick_.query = t;
  quick_.sourceID = lib->id;
  quick_.loading = true;
  publishQuick();
  // Everything the worker needs is taken now, on the UI thread. The shared pointer keeps the
  // source alive until the task is done, and the two flags spare a source the kinds it does not
  // offer.
  pendingQuick_ = {lib->src, t, lib->id, lib->can("album"), lib->can("playlist"), g};
  // A set debounce wins, even a zero one; otherwise the local library waits 40 ms and other
  // sources 180 ms.
  quickTimer_.start(debounce_ ? *debounce_ : lib->id == "local" ? 40ms : 180ms);
}

void Search::quickFired() {
  // The request is copied into the task, because the next key press overwrites pendingQuick_ while
  // this one may still run.
  app_.runWorker([this, ask = pendingQuick_] {
    std::vector<music::Track> tracks;
    std::vector<music::Album> albums;
    std::vector<music::Playlist> playlists;
    std::optional<Error> failed;
    // The kinds are asked one after another and land together, at most 4 tracks, 2 albums and 2
    // playlists.
    if (Result<music::SearchResult> got = ask.src->Search(ask.text, "tracks", 0)) {
      for (size_t i = 0; i < got->Tracks.size() && i < 4; ++i) {
        tracks.push_back(std::move(got->Tracks[i]));
        // A track that names no source gets the id of the library that was asked.
        if (tracks.back().Source.empty()) tracks.back().Source = ask.libId;
      }
    } else {
      // The tracks' failure alone is kept for the message; a failed album or playlist search just
      // leaves its list empty.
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
    app_.post([this, ask, tracks = std::move(tracks), albums = std::move(albums), playlists = std::move(playlists),
               failed]() mutable {
      // Compared on the UI thread, where gen is also raised, so no newer search can slip in
      // between this test and the assignments.
      if (ask.gen != quick_.gen) return;
      quick_.loading = false;
      quick_.tracks = std::move(tracks);
      quick_.albums = std::move(albums);
      quick_.playlists = std::move(playlists);
      // Said the way the search page says it, but neither logged nor
      // prompting: the page does that when the user asks for it.
      quick_.err = failed ? Sources::problemText(app_.sources()->libOf(ask.libId), *failed, i18n::T("The search failed")) : std::string();
      publishQuick();
    });
  });
}

void Search::cancelQuickSearch() {
  quickTimer_.stop();
  // Stopping the timer holds back a search that has not fired; raising the generation drops the
  // answer of one that has.
  ++quick_.gen;
  quick_.sourceID.clear();
  quick_.query.clear();
  quick_.clearResults();
  publishQuick();
}

void Search::suggest(const std::string& text) {
  // Repeating the held text neither restarts the wait nor asks the source again.
  if (text == suggestions_.query) return;
  dismissSuggestions();
  // Set after the dismissal, which clears the query, and before the timer starts, since
  // suggestFired compares its answer with it.
  suggestions_.query = text;
  Library* lib = app_.sources()->current();
  if (!lib || !lib->can("suggest")) return;
  suggestions_.loading = true;
  publishSuggestions();
  // The generation is read after the dismissal raised it, so this request carries the current one.
  // The two flags matter to quick searches alone.
  pendingSuggest_ = {lib->src, text, lib->id, false, false, suggestions_.gen};
  suggestTimer_.start(debounce_ ? *debounce_ : 220ms);
}

void Search::suggestFired() {
  app_.runWorker([this, ask = pendingSuggest_] {
    Result<std::vector<std::string>> got = ask.src->Suggest(ask.text);
    app_.post([this, ask, got = std::move(got)] {
      // The text alone cannot tell a former source's answer for the same text.
      if (ask.gen != suggestions_.gen || ask.text != suggestions_.query) return;
      suggestions_.loading = false;
      suggestions_.failed = !got;
      suggestions_.items.clear();
      // Up to ten suggestions are held, of which chipsFor shows five; the smaller of the two sizes
      // keeps the end within a short answer.
      if (got) suggestions_.items.assign(got->begin(), got->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(got->size(), 10)));
      publishSuggestions();
    });
  });
}

void Search::dismissSuggestions() {
  suggestTimer_.stop();
  ++suggestions_.gen;
  suggestions_.reset();
  publishSuggestions();
}

void Search::submitSearch(const QString& text) {
  const std::string t = text.trimmed().toStdString();
  if (t.empty()) return;
  // The dialog's text becomes the trimmed one, so a chip or recent search that was clicked also
  // shows there.
  setQuery(t);
  app_.shell()->setSearchOpen(false);
  search(t);
}

QVariantList Search::quickTracks() const {
  QVariantList out;
  for (const music::Track& t : drawn_.tracks) {
    out.push_back(QVariantMap{{"id", q(t.ID)},
                              {"name", q(t.Name)},
                              {"line", q(t.ArtistNames())},
                              {"end", q(kit::clock(std::chrono::milliseconds(t.Duration)))},
                              {"cover", q(t.Album.ImageURL)}});
  }
  return out;
}

QVariantList Search::quickAlbums() const {
  QVariantList out;
  for (const music::Album& a : drawn_.albums) {
    out.push_back(QVariantMap{{"id", q(a.ID)}, {"name", q(a.Name)}, {"line", q(albumLine(a))},
                              {"end", q(i18n::T("Album"))}, {"cover", q(a.ImageURL)}});
  }
  return out;
}

QVariantList Search::quickPlaylists() const {
  QVariantList out;
  for (const music::Playlist& p : drawn_.playlists) {
    out.push_back(QVariantMap{{"id", q(p.ID)}, {"name", q(p.Name)}, {"line", q(p.Owner)},
                              {"end", q(i18n::T("Playlist"))}, {"cover", q(p.ImageURL)}});
  }
  return out;
}

QString Search::quickMessage() const {
  if (!drawn_.tracks.empty() || !drawn_.albums.empty() || !drawn_.playlists.empty()) return {};
  // Loading comes before the error, because a new search leaves the last failure in place until
  // its own answer lands.
  return q(drawn_.loading ? i18n::T("Loading…") : !drawn_.err.empty() ? drawn_.err : i18n::T("Nothing found"));
}

void Search::pickQuick(const QString& kind, int index) {
  // Closing clears the quick results: act on what was drawn.
  const quickSearchState shown = drawn_;
  app_.shell()->setSearchOpen(false);
  // The dialog has closed by now, so a bad index or an unknown kind closes it and does nothing
  // more.
  if (index < 0) return;
  const auto at = static_cast<size_t>(index);
  if (kind == QLatin1String("track") && at < shown.tracks.size()) {
    // The player gets the whole drawn list and the row's place in it, not just the one track.
    if (app_.pl()) app_.pl()->PlayTrack(shown.tracks, index);
  } else if (kind == QLatin1String("album") && at < shown.albums.size()) {
    route r;
    r.page = Page::Album;
    r.src = shown.sourceID;
    r.id = shown.albums[at].ID;
    app_.router().open(r);
  } else if (kind == QLatin1String("playlist") && at < shown.playlists.size()) {
    route r;
    r.page = Page::Playlist;
    r.src = shown.sourceID;
    r.id = shown.playlists[at].ID;
    app_.router().open(r);
  }
}

QStringList Search::chipsFor(const QString& text) const {
  QStringList chips;
  // Suggestions held for "ab" give no chips once the dialog says "abc", even before the new ones
  // are asked for.
  if (suggestions_.query != text.trimmed().toStdString()) return chips;
  for (size_t i = 0; i < suggestions_.items.size() && i < 5; ++i) chips.push_back(q(suggestions_.items[i]));
  return chips;
}

QStringList Search::recent() const {
  QStringList out;
  const auto& history = app_.settings().searchHistory;
  // rememberSearch puts the newest text first, so these are the latest six.
  for (size_t i = 0; i < history.size() && i < 6; ++i) out.push_back(q(history[i]));
  return out;
}

QString Search::sourceName() const {
  Library* lib = app_.sources()->current();
  if (!lib || lib->id == "local") return QStringLiteral("Vozo Music");
  return q(lib->name());
}

void Search::clear() {
  if (Library* lib = app_.sources()->current()) {
    // Forgetting the last search also forgets its kind, so the next one for this source starts
    // with tracks.
    lib->searched.reset();
    lib->bumpPage();
  }
  setQuery({});
  dismissSuggestions();
  cancelQuickSearch();
  // The default route replaces the search page only when that page is what the user sees; with the
  // player view open, the route stays.
  if (app_.router().shown().page == Page::Search && !app_.nowPlaying()->isOpen()) app_.router().open(route{});
}

void Search::search(const std::string& text) {
  const std::string t = trimmed(text);
  Library* lib = app_.sources()->current();
  if (t.empty() || !lib) return;
  route r;
  r.src = lib->id;
  r.page = Page::Search;
  r.query = t;
  // A new search opens in the kind last shown for this source.
  r.kind = lib->searched && !lib->searched->kind.empty() ? lib->searched->kind : "tracks";
  searchFor(std::move(r));
}

void Search::searchFor(route r) {
  rememberSearch(r.query);
  dismissSuggestions();
  cancelQuickSearch();
  // The page already shows this very search, so it is fetched afresh in place instead of being
  // opened again.
  if (r == app_.router().shown()) {
    app_.nowPlaying()->setOpen(false);
    loadSearch(true, r);
    return;
  }
  app_.router().open(std::move(r));
}

void Search::loadSearch(bool force, const route& r) {
  Library* lib = app_.sources()->libOf(r.src);
  if (!lib) return;
  const std::string key = searchKey(r);
  if (!force && lib->searches.count(key)) return;
  // A forced reload puts a new entry in place of the old one. An answer still under way holds the
  // old entry and fills that, so it cannot mix into the new list. The entry must exist before
  // moreResults, which returns when it finds none.
  lib->searches[key] = std::make_shared<searchData>();
  trimCache(lib->searches, key, {}, 12);
  lib->bumpPage();
  moreResults(lib, r);
}

void Search::moreResults(Library* lib, const route& r) {
  auto it = lib->searches.find(searchKey(r));
  if (it == lib->searches.end()) return;
  std::shared_ptr<searchData> data = it->second;
  // One page at a time: the offset comes from the items held, so a second request now would fetch
  // the same page twice.
  if (data->page.loading) return;
  data->page.loading = true;
  data->page.err.clear();
  lib->bumpPage();
  // Each kind is its own list at the source: its next page starts after
  // the items of that kind, whatever else the entry holds.
  const auto offset = static_cast<int64_t>(heldOfKind(data->res, r.kind));
  app_.runWorker([this, lib, src = lib->src, data, r, offset] {
    Result<music::SearchResult> got = src->Search(r.query, r.kind, offset);
    app_.post([this, lib, data, got = std::move(got)]() mutable {
      // Cleared on failure too, or moreResults would refuse to try again. A failed page leaves the
      // items already held untouched.
      data->page.loading = false;
      if (!got) {
        data->page.err = app_.sources()->problem(lib, got.error(), i18n::T("The search failed"));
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
      // An empty page ends the list even if the source promises more: the offset would not move,
      // and the same page would be asked for again and again.
      data->page.more = got->More && some;
      lib->bumpPage();
    });
  });
}

void Search::rememberSearch(const std::string& text) {
  // The new text goes first and its older copy is skipped: remembering "b" in a, b, c gives b, a,
  // c. The limit of 20 counts the new text, so a full list drops its oldest entry when the text is
  // new.
  std::vector<std::string> history{text};
  for (const std::string& old : app_.settings().searchHistory) {
    if (history.size() >= 20) break;
    if (old != text) history.push_back(old);
  }
  app_.editSettings().searchHistory = std::move(history);
  // A failed save is logged, and the new history still holds for the running program.
  if (Error err = app_.settings().save()) log::Printf("app: saving settings: %v", err);
  Q_EMIT app_.settingsChanged();
}

void Search::clearSearchHistory() {
  app_.editSettings().searchHistory.clear();
  if (Error err = app_.settings().save()) log::Printf("app: saving settings: %v", err);
  Q_EMIT app_.settingsChanged();
}

}  // namespace vozo::app

#include "moc_search.cpp"

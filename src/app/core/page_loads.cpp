/*
 * Fetches a library's home, playlists and liked songs on a worker and brings the answers back
 * through h_.post. Each load notes the library's epoch first, copies what the worker needs, and
 * checks again in the posted step before it touches the Library, since content or account may have
 * changed meanwhile. The load functions set busy marks and report problems, while
 * freshenPlaylist() and freshenLiked() replace held lists silently. playSeq_ orders requests to
 * play, so a slow shuffle does not override a later choice.
 */
#include "app/core/page_loads.h"

#include "app/core/accounts.h"
#include "app/core/app.h"

#include <optional>
#include <set>

#include "app/core/library.h"
#include "app/core/router.h"
#include "i18n/i18n.h"
#include "music/log.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

// An id without an entry counts as unmarked; find() is used so that asking adds none.
bool marked(const std::map<std::string, bool>& marks, const std::string& id) {
  auto it = marks.find(id);
  return it != marks.end() && it->second;
}

// A track the source gave without its source belongs to the library that answered.
void ownTracks(music::Playlist& p, const std::string& libId) {
  for (music::Track& t : p.Tracks) {
    if (t.Source.empty()) t.Source = libId;
  }
}

}  // namespace

PageLoads::PageLoads(hooks h, Router& router, QObject* parent) : QObject(parent), h_(std::move(h)), router_(router) {}

void PageLoads::loadHome(Library* lib) {
  lib->homeLoading = true;
  lib->homeErr.clear();
  lib->bumpHome();
  const auto started = now();
  const int seq = ++lib->homeSeq;
  const int epoch = lib->epoch;
  // Capabilities are read before the worker starts, so it works from copies and leaves the Library
  // alone.
  const bool hasHome = lib->can("home"), hasRecent = lib->can("recent");
  h_.runWorker([this, lib, src = lib->src, started, seq, epoch, hasHome, hasRecent] {
    std::optional<music::Browse> feed;
    std::optional<std::vector<music::Track>> recent;
    std::optional<Error> homeErr, recentErr;
    if (hasHome) {
      Result<music::Browse> got = src->Home();
      if (!got) homeErr = got.error();
      else if (!got->Sections.empty()) feed = std::move(*got);
    }
    // Recent tracks stand in for the feed: they are asked for when home is not offered, failed or
    // came back without sections.
    if (!feed && hasRecent) {
      Result<std::vector<music::Track>> got = src->Recent();
      if (got) recent = std::move(*got);
      else recentErr = got.error();
    }
    h_.post([=, this] {
      // Only the newest load speaks, so overlapping loads cannot land out of order.
      if (lib->homeSeq != seq) return;
      // Cleared before the epoch check: this is still the newest load, so no other would take the
      // busy mark away.
      lib->homeLoading = false;
      if (lib->epoch != epoch) {
        // The library's content or account changed under this load.
        lib->bumpHome();
        return;
      }
      // Assigned even without a feed, so a failed or empty answer drops the feed held before.
      lib->home = feed;
      // Recent tracks are replaced only by an answer that has some: the
      // held list stays for whatever plays from it.
      if (recent && !recent->empty()) lib->recent = *recent;
      // The time of asking, not of landing, and set after a failure too, so freshenHome() then
      // waits its hour as well.
      lib->homeAt = started;
      if (homeErr) lib->homeErr = h_.problem(lib, *homeErr, i18n::T("Couldn't load this page"));
      else if (recentErr) lib->homeErr = h_.problem(lib, *recentErr, i18n::T("Couldn't load this page"));
      lib->bumpHome();
    });
  });
}

void PageLoads::freshenHome() {
  Library* lib = h_.current();
  // A default time_point means no home load has landed yet; the first one is not started from
  // here.
  if (!lib || lib->homeLoading || lib->homeAt == std::chrono::steady_clock::time_point{}) return;
  if (now() - lib->homeAt > 1h) loadHome(lib);
}

void PageLoads::loadMine(Library* lib) {
  if (!lib->can("playlists")) return;
  // Stamped at the start, so freshen() does not ask again within 30 s while this load runs or
  // after it failed.
  lib->mineAt = now();
  const int seq = ++lib->mineSeq;
  const int epoch = lib->epoch;
  ++lib->mineRunning;
  h_.runWorker([this, lib, src = lib->src, seq, epoch] {
    Result<std::vector<music::Playlist>> got = src->Playlists();
    h_.post([this, lib, seq, epoch, got = std::move(got)] {
      // A count, not a flag, as loads may overlap; it goes down before the checks so that outdated
      // answers are counted off too.
      --lib->mineRunning;
      if (lib->mineSeq != seq || lib->epoch != epoch) return;
      if (!got) {
        (void)h_.problem(lib, got.error(), i18n::T("Couldn't load your playlists"));
        return;
      }
      lib->mine.clear();
      lib->saved.clear();
      for (const auto& p : *got) (p.Mine ? lib->mine : lib->saved).push_back(p);
      lib->bumpMine();
    });
  });
}

// A cached playlist plays at once and is refreshed behind it when due; one being fetched only
// notes the wish to play; otherwise a fetch starts.
void PageLoads::loadPlaylist(Library* lib, const std::string& id, bool play) {
  // Outdates a shuffle still being fetched, which compares its own number with this one before it
  // plays.
  if (play) ++playSeq_;
  auto play1 = [this](const std::vector<music::Track>& tracks) {
    // An empty list leaves the player's queue as it is.
    if (player::Player* pl = h_.player(); pl && !tracks.empty()) pl->PlayQueue(tracks, firstPlayable(tracks));
  };
  if (auto it = lib->playlists.find(id); it != lib->playlists.end()) {
    if (play) play1(it->second.Tracks);
    auto at = lib->plAt.find(id);
    // A copy fetched 45 s ago is refreshed, one of 20 s is not; freshPl keeps a second refresh
    // from starting beside the first.
    if (!marked(lib->freshPl, id) && (at == lib->plAt.end() || now() - at->second > 30s)) freshenPlaylist(lib, id);
    return;
  }
  if (marked(lib->loadingPl, id)) {
    // Played as soon as the running fetch lands.
    if (play) lib->playWhenLoaded.insert(id);
    return;
  }
  lib->loadingPl[id] = true;
  lib->plErr.erase(id);
  if (play) lib->playWhenLoaded.insert(id);
  lib->bumpPl();
  const auto started = now();
  const int epoch = lib->epoch;
  h_.runWorker([this, lib, src = lib->src, id, started, epoch, play1] {
    Result<music::Playlist> got = src->Playlist(id);
    h_.post([this, lib, id, started, epoch, play1, got = std::move(got)]() mutable {
      // Returns without touching the marks, which no longer belong to this request once the epoch
      // has moved.
      if (lib->epoch != epoch) return;
      lib->loadingPl.erase(id);
      // Reads and clears the wish in one step, before the error check, so a failed fetch does not
      // leave a play waiting for a later one.
      const bool wantPlay = lib->playWhenLoaded.erase(id) > 0;
      if (!got) {
        lib->plErr[id] = h_.problem(lib, got.error(), i18n::T("Couldn't load this playlist"));
        lib->bumpPl();
        return;
      }
      ownTracks(*got, lib->id);
      lib->cachePlaylist(id, std::move(*got), started, playlistOnScreen(lib));
      if (wantPlay) play1(lib->playlists[id].Tracks);
    });
  });
}

void PageLoads::shufflePlaylist(Library* lib, const std::string& id) {
  if (!lib) return;
  if (auto it = lib->playlists.find(id); it != lib->playlists.end()) {
    ++playSeq_;
    if (player::Player* pl = h_.player()) pl->PlayShuffled(it->second.Tracks);
    return;
  }
  // One fetch per playlist: a second click would only race the first.
  if (!lib->shuffling.insert(id).second) return;
  // Taken at the click, not at the answer: if this shuffle is 5 and another play makes it 6, the
  // list is cached but not played.
  const int seq = ++playSeq_;
  const int epoch = lib->epoch;
  h_.runWorker([this, lib, src = lib->src, id, seq, epoch] {
    Result<music::Playlist> got = src->Playlist(id);
    h_.post([this, lib, id, seq, epoch, got = std::move(got)]() mutable {
      lib->shuffling.erase(id);
      if (lib->epoch != epoch) return;
      if (!got) {
        (void)h_.problem(lib, got.error(), i18n::T("Couldn't load this playlist"));
        return;
      }
      ownTracks(*got, lib->id);
      lib->cachePlaylist(id, std::move(*got), now(), playlistOnScreen(lib));
      // Another play asked for meanwhile wins; the fetched list stays cached.
      if (player::Player* pl = h_.player(); seq == playSeq_ && pl) pl->PlayShuffled(lib->playlists[id].Tracks);
    });
  });
}

void PageLoads::freshenPlaylist(Library* lib, const std::string& id) {
  auto it = lib->playlists.find(id);
  if (it == lib->playlists.end()) return;
  const music::Playlist& held = it->second;
  // Address, length, name and saved mark identify the copy this refresh started from. The address
  // is handed to sameList() for that test; the tracks behind it may be gone by then.
  const music::Track* start = held.Tracks.data();
  const size_t size = held.Tracks.size();
  const std::string name = held.Name;
  const bool saved = held.Saved;
  lib->freshPl[id] = true;
  const auto started = now();
  const int epoch = lib->epoch;
  h_.runWorker([this, lib, src = lib->src, id, start, size, name, saved, started, epoch] {
    Result<music::Playlist> got = src->Playlist(id);
    h_.post([this, lib, id, start, size, name, saved, started, epoch, got = std::move(got)]() mutable {
      if (lib->epoch != epoch) return;
      lib->freshPl.erase(id);
      // A failed refresh says nothing, as the held copy is still there to show.
      if (!got) return;
      auto it = lib->playlists.find(id);
      if (it == lib->playlists.end()) return;
      const music::Playlist& now = it->second;
      // Local edits made meanwhile win over this older answer.
      if (!sameList(start, size, now.Tracks) || now.Name != name || now.Saved != saved) return;
      ownTracks(*got, lib->id);
      lib->cachePlaylist(id, std::move(*got), started, playlistOnScreen(lib));
    });
  });
}

namespace {

std::string listener(const Library* lib) { return lib->listener(); }

// A page of liked songs marks each of its songs liked; an empty page ends
// the paging whatever the source says.
void takeLikedPage(Library* lib, const music::Page& page) {
  lib->likedPaged.more = !page.Tracks.empty() && page.More;
  for (const music::Track& t : page.Tracks) lib->liked[t.ID] = true;
}

}  // namespace

void PageLoads::loadLikedPage(Library* lib) {
  if (lib->likedPaged.loading) return;
  lib->likedPaged.loading = true;
  lib->likedPaged.err.clear();
  lib->bumpLiked();
  // The next page starts after the songs already held: with 50 in the list the request is for
  // offset 50.
  const auto offset = static_cast<int64_t>(lib->likedList.size());
  if (offset == 0) lib->likedAt = now();
  const int epoch = lib->epoch;
  // Noted beside the epoch because the listener is tested separately when the answer lands.
  const std::string who = listener(lib);
  h_.runWorker([this, lib, src = lib->src, offset, epoch, who] {
    Result<music::Page> got = src->Liked(offset);
    h_.post([this, lib, epoch, who, got = std::move(got)] {
      // Asked before the library forgot its content: the list and the busy
      // mark now belong to a newer request.
      if (lib->epoch != epoch) return;
      // Cleared before the listener check, or the page could not ask again for the new account.
      lib->likedPaged.loading = false;
      if (listener(lib) != who) {
        // Another account's songs; the page asks again for this one's.
        lib->bumpLiked();
        return;
      }
      if (!got) {
        lib->likedPaged.err = h_.problem(lib, got.error(), i18n::T("Couldn't load your liked songs"));
        lib->bumpLiked();
        return;
      }
      lib->likedList.insert(lib->likedList.end(), got->Tracks.begin(), got->Tracks.end());
      lib->likedPaged.loaded = true;
      takeLikedPage(lib, *got);
      lib->bumpLiked();
    });
  });
}

void PageLoads::freshenLiked(Library* lib) {
  if (lib->likedFresh || lib->likedPaged.loading || now() - lib->likedAt <= 30s) return;
  lib->likedFresh = true;
  // Stamped before the answer, so a failed refresh also waits 30 s before the next try.
  lib->likedAt = now();
  const music::Track* start = lib->likedList.data();
  const size_t size = lib->likedList.size();
  const int epoch = lib->epoch;
  const std::string who = listener(lib);
  h_.runWorker([this, lib, src = lib->src, start, size, epoch, who] {
    Result<music::Page> got = src->Liked(0);
    h_.post([lib, start, size, epoch, who, got = std::move(got)] {
      if (lib->epoch != epoch) return;
      lib->likedFresh = false;
      if (!got) return;
      // The list grew, was replaced or a page is on its way: this answer
      // would lose songs, so it goes.
      if (!sameList(start, size, lib->likedList) || lib->likedPaged.loading || listener(lib) != who) return;
      std::vector<music::Track> old = std::move(lib->likedList);
      // The list shrinks to the first page: with 150 held and 50 returned, 50 remain and the next
      // loadLikedPage() goes on from offset 50.
      lib->likedList = got->Tracks;
      takeLikedPage(lib, *got);
      std::set<std::string> kept;
      for (const music::Track& t : got->Tracks) kept.insert(t.ID);
      for (const music::Track& t : old) {
        // Marks of songs missing from the new page are erased, not set to false: with A, B, C held
        // and D, A, B returned, C has no mark left.
        if (!kept.count(t.ID)) lib->liked.erase(t.ID);
      }
      lib->bumpLiked();
    });
  });
}

// Empty unless the window shows a playlist of this very library, since another library may use the
// same id.
std::string PageLoads::playlistOnScreen(Library* lib) const {
  if (router_.shown().page == Page::Playlist && router_.shown().src == lib->id) return router_.shown().id;
  return {};
}

void PageLoads::freshen() {
  Library* lib = h_.current();
  if (!lib || !lib->started) return;
  // The default time means the playlists were not asked for yet, so they are loaded without
  // waiting out the 30 s.
  if (lib->mineAt == std::chrono::steady_clock::time_point{} || now() - lib->mineAt > 30s) loadMine(lib);
  if (router_.shown().src == lib->id && (router_.shown().page == Page::Playlist || router_.shown().page == Page::Liked)) router_.load(router_.shown());
}

void PageLoads::loadAccount(Library* lib) {
  if (App* app = App::instance()) Accounts::of(*app)->loadAccount(lib);
}

void PageLoads::askLikes() {
  // Reset before the signals go out, so a slot that wants more likes can set it again.
  likesQueued_ = false;
  for (Library* lib : h_.libs()) {
    if (lib->wantLikes.empty()) continue;
    std::vector<std::string> ids;
    // The swap empties wantLikes before the emit, so ids added by a slot wait for the next round
    // and these are not sent twice.
    ids.swap(lib->wantLikes);
    Q_EMIT likesAsked(lib, std::move(ids));
  }
}

void PageLoads::playlistPlay(Library* lib, const QString& id) {
  if (lib) loadPlaylist(lib, id.toStdString(), true);
}

void PageLoads::playlistShuffle(Library* lib, const QString& id) { shufflePlaylist(lib, id.toStdString()); }

void PageLoads::playlistOpen(const QString& id) {
  route r;
  r.page = Page::Playlist;
  r.id = id.toStdString();
  router_.open(std::move(r));
}

}  // namespace vozo::app

#include "moc_page_loads.cpp"

// One source as the views see it: the source, the capabilities it answered
// yes to, its sign-in and setup state, and the caches the pages fill with
// their revision counters. Made by newLibrary; UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/page.h"
#include "music/music.h"
#include "music/source.h"

namespace vozo::app {

// The capability names, out of the fixed list, the source says yes to.
std::set<std::string> probeCaps(music::Source& src);

// A list that pages: what has arrived and whether more can be asked for.
struct paged {
  bool loaded = false;
  bool loading = false;
  bool more = false;
  std::string err;
};

// One cached search of the search page: what arrived, page by page.
struct searchData {
  music::SearchResult res;
  paged page;
};

// A place in the window, compared field by field.
struct route {
  Q_GADGET
  Q_PROPERTY(vozo::app::pages::Page page MEMBER page)
  Q_PROPERTY(std::string src MEMBER src)
  Q_PROPERTY(std::string id MEMBER id)
  Q_PROPERTY(std::string query MEMBER query)
  Q_PROPERTY(std::string kind MEMBER kind)

 public:
  Page page = Page::Home;
  std::string src;  // library id; empty means the current one
  std::string id;
  std::string query;
  std::string kind;

  friend bool operator==(const route&, const route&) = default;
};

// A route's hash, field by field, for routes kept as keys.
inline size_t qHash(const route& r, size_t seed = 0) noexcept {
  std::hash<std::string> h;
  size_t v = seed ^ std::hash<int>()(static_cast<int>(r.page));
  for (const std::string* f : {&r.src, &r.id, &r.query, &r.kind}) v = v * 1099511628211u ^ h(*f);
  return v;
}

// Whether a list still is the list whose start and length were noted: a
// local edit stores a new list, so a refresh begun before it must not win.
inline bool sameList(const music::Track* start, size_t size, const std::vector<music::Track>& now) {
  return now.size() == size && (size == 0 || now.data() == start);
}

// The first track not marked unavailable; the first track when all are.
inline int64_t firstPlayable(const std::vector<music::Track>& tracks) {
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (!tracks[i].Unavailable) return static_cast<int64_t>(i);
  }
  return 0;
}

// Trims a page cache to its cap, never dropping the entry just stored nor
// the one on screen; which others go is not fixed.
template <class Map>
void trimCache(Map& cache, const std::string& stored, const std::string& onScreen = {}, size_t cap = 24) {
  for (auto it = cache.begin(); it != cache.end() && cache.size() > cap;) {
    if (it->first == stored || it->first == onScreen) ++it;
    else it = cache.erase(it);
  }
}

// The same, keeping every entry named in `keep` (the page on screen, the
// peek drawer's target).
template <class Map>
void trimCacheKeeping(Map& cache, const std::string& stored, const std::vector<std::string>& keep, size_t cap = 24) {
  for (auto it = cache.begin(); it != cache.end() && cache.size() > cap;) {
    if (it->first == stored || std::find(keep.begin(), keep.end(), it->first) != keep.end()) ++it;
    else it = cache.erase(it);
  }
}

// One cached browse page of a source.
struct browseEntry {
  // The page last received, absent until a load succeeds; shared with the
  // rows drawn from it, which index into it.
  std::shared_ptr<const music::Browse> page;
  // When page was received.
  std::chrono::steady_clock::time_point at{};
  bool loading = false;
  // The last failed load's text; cleared when a load starts.
  std::string err;
  // The load the entry waits for (see Browses).
  uint64_t load = 0;
};

// One cached album of a library.
struct albumData {
  // Absent until the first load that succeeded.
  std::optional<music::AlbumPage> album;
  bool loading = false;
  // A save or unsave is in flight.
  bool saving = false;
  // The last failed load's text; cleared when a load starts.
  std::string err;
};

// One cached artist page of a library.
struct artistData {
  // Once set, never replaced while the entry lives.
  std::optional<music::ArtistPage> page;
  bool loading = false;
  // A follow or unfollow is in flight (the follow state is the artist's own).
  bool following = false;
  std::string err;
  // 0 songs, 1 albums; lives with the entry.
  int tab = 0;
};

class Library : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(QString id READ qid CONSTANT)
  Q_PROPERTY(QString name READ qname NOTIFY accountRevChanged)
  // What would let its pages show: "sign-in" while signed out, else
  // "setup" while its plug-in needs setting up, else "".
  Q_PROPERTY(QString remedy READ remedy NOTIFY accountRevChanged)

 public:
  Library(std::shared_ptr<music::Source> src, QObject* parent = nullptr);

  // Whether the source answered yes to the capability; false for no library.
  bool can(std::string_view capability) const { return caps.count(std::string(capability)) > 0; }
  // Needs a sign-in it can offer, with no account, once the account is
  // known to be missing (not offered, or asked for already).
  bool signedOut() const {
    return needsSignIn && can("signIn") && !account && (!can("account") || accountAsked);
  }
  // Signed out as a user action sees it: offers a sign-in, has no account,
  // and the account is not still unknown. Unlike signedOut it does not wait
  // for a failed load to have asked for a sign-in.
  bool withoutAccount() const { return can("signIn") && !account && (!can("account") || accountAsked); }
  // The account is offered but not asked for yet.
  bool accountUnknown() const { return can("account") && !accountAsked; }
  // Who answers are for: the account's id, empty without one. An answer
  // asked for by another listener is dropped.
  std::string listener() const { return account ? account->ID : std::string(); }
  QString remedy() const;
  // "Local Files" in the current language for the local library, else the
  // source's own name in the current language.
  std::string name() const;
  // Drops the page caches; the account, sign-in state, own playlists,
  // recent tracks and home feed stay.
  void forget();

  QString qid() const { return QString::fromStdString(id); }
  QString qname() const { return QString::fromStdString(name()); }
  int accountRev() const { return accountRev_; }
  int mineRev() const { return mineRev_; }
  int homeRev() const { return homeRev_; }
  int likedRev() const { return likedRev_; }
  int plRev() const { return plRev_; }
  int pageRev() const { return pageRev_; }
  void bumpAccount();
  void bumpMine();
  void bumpHome();
  void bumpLiked();
  void bumpPl();
  void bumpPage();

  const std::string id;
  const std::shared_ptr<music::Source> src;
  const std::set<std::string> caps;

  bool started = false;
  std::optional<music::Account> account;
  bool accountBusy = false;
  bool accountAsked = false;
  bool needsSignIn = false;
  bool needsSetup = false;
  std::string setupReason;
  bool askedSignIn = false;
  bool askedSetup = false;

  std::vector<music::Playlist> mine, saved;
  std::chrono::steady_clock::time_point mineAt{};
  std::set<std::string> savingPl;
  std::map<std::string, bool> liked;
  std::vector<std::string> wantLikes;
  std::vector<music::Track> likedList;
  paged likedPaged;
  std::chrono::steady_clock::time_point likedAt{};
  bool likedFresh = false;
  std::vector<music::Track> recent;
  std::optional<music::Browse> home;
  std::string homeErr;
  bool homeLoading = false;
  std::chrono::steady_clock::time_point homeAt{};
  std::map<std::string, music::Playlist> playlists;
  std::map<std::string, bool> loadingPl;
  std::map<std::string, std::chrono::steady_clock::time_point> plAt;
  std::map<std::string, bool> freshPl;
  std::map<std::string, std::string> plErr;
  // Playlists asked to play while their first fetch runs.
  std::set<std::string> playWhenLoaded;
  // Playlists fetched to be played shuffled; a second shuffle waits for none.
  std::set<std::string> shuffling;
  // Raised by forget: answers started before it belong to a former content
  // or account and are dropped.
  int epoch = 0;
  // The newest home and own-playlists loads; older answers are dropped.
  int homeSeq = 0, mineSeq = 0;
  // Own-playlists loads not answered yet, dropped ones included.
  int mineRunning = 0;
  // Stores a fetched playlist with the time its fetch started and trims
  // the cache, keeping the playlist on screen.
  void cachePlaylist(const std::string& id, music::Playlist p, std::chrono::steady_clock::time_point at,
                     const std::string& onScreen = {});
  std::map<std::string, artistData> artists;
  std::map<std::string, albumData> albums;
  // Albums fetched to be played while no page of theirs is cached; a second
  // play waits for none.
  std::set<std::string> playingAlbums;
  std::map<std::string, music::ShowPage> shows;
  std::map<std::string, browseEntry> browses;
  // By searchKey of the route; shared, so a page that lands after its entry
  // was trimmed or replaced goes to that entry and not to its successor.
  std::map<std::string, std::shared_ptr<searchData>> searches;
  std::optional<route> searched;
  std::vector<music::Show> subscribed;
  bool subscribedOnce = false;
  bool subscribedBusy = false;
  std::string subscribedErr;
  std::vector<music::Station> stations;
  bool stationsBusy = false;
  bool stationsOnce = false;
  std::string stationsErr;
  std::vector<music::Album> savedAlbums;
  paged savedAlbumsPaged;
  // Raised whenever the saved albums start over: a page asked for before
  // belongs to the list that was dropped.
  int savedAlbumsGen = 0;

 Q_SIGNALS:
  void accountRevChanged();
  void mineRevChanged();
  void homeRevChanged();
  void likedRevChanged();
  void plRevChanged();
  void pageRevChanged();

 private:
  int accountRev_ = 0, mineRev_ = 0, homeRev_ = 0, likedRev_ = 0, plRev_ = 0, pageRev_ = 0;
};

// The key under which a search route's results are cached.
std::string searchKey(const route& r);

}  // namespace vozo::app

template <>
struct std::hash<vozo::app::route> {
  size_t operator()(const vozo::app::route& r) const noexcept { return vozo::app::qHash(r); }
};

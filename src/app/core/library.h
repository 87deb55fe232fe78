// One source as the views see it: the source, the capabilities it answered
// yes to, its sign-in and setup state, and the caches the pages fill with
// their revision counters. Made by newLibrary; UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// A place in the window, compared field by field.
struct route {
  int page = 0;     // 0 home .. 13 plug-ins
  std::string src;  // library id; empty means the current one
  std::string id;
  std::string query;
  std::string kind;

  friend bool operator==(const route&, const route&) = default;
};

// One loaded browse page of a source.
struct browseEntry {
  std::optional<music::Browse> page;
  bool loading = false;
  std::string err;
  std::chrono::steady_clock::time_point at{};
};

class Library : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(QString id READ qid CONSTANT)
  Q_PROPERTY(QString name READ qname NOTIFY accountRevChanged)
  Q_PROPERTY(int accountRev READ accountRev NOTIFY accountRevChanged)
  Q_PROPERTY(int mineRev READ mineRev NOTIFY mineRevChanged)
  Q_PROPERTY(int homeRev READ homeRev NOTIFY homeRevChanged)
  Q_PROPERTY(int likedRev READ likedRev NOTIFY likedRevChanged)
  Q_PROPERTY(int plRev READ plRev NOTIFY plRevChanged)
  Q_PROPERTY(int pageRev READ pageRev NOTIFY pageRevChanged)

 public:
  Library(std::shared_ptr<music::Source> src, QObject* parent = nullptr);

  // Whether the source answered yes to the capability; false for no library.
  bool can(std::string_view capability) const { return caps.count(std::string(capability)) > 0; }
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
  std::map<std::string, music::ArtistPage> artists;
  std::map<std::string, music::AlbumPage> albums;
  std::map<std::string, music::ShowPage> shows;
  std::map<std::string, browseEntry> browses;
  std::map<std::string, music::SearchResult> searches;  // by the route's query and kind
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

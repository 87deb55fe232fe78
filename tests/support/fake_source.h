// A scripted source for the views' tests: each operation answers what the
// test put in its script (or "not supported by this source"), every call is
// logged, and calls can be held on their worker task until the test
// releases them, one by one or all at once.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "music/source.h"

namespace vozo::testing {

class FakeSource : public music::Source, public music::Prompter {
 public:
  explicit FakeSource(std::string id, std::set<std::string> caps = {}) : id_(std::move(id)), caps_(std::move(caps)) {}

  // Scripts: the next answers in order, then the standing answer.
  void home(Result<music::Browse> r) { std::lock_guard l(mu_); homes_.push_back(std::move(r)); }
  void recent(Result<std::vector<music::Track>> r) { std::lock_guard l(mu_); recents_.push_back(std::move(r)); }
  void playlists(Result<std::vector<music::Playlist>> r) { std::lock_guard l(mu_); mines_.push_back(std::move(r)); }
  void playlist(const std::string& id, Result<music::Playlist> r) { std::lock_guard l(mu_); lists_.insert_or_assign(id, std::move(r)); }
  void liked(Result<music::Page> r) { std::lock_guard l(mu_); likes_.push_back(std::move(r)); }
  void navigation(std::vector<music::NavItem> items) { std::lock_guard l(mu_); nav_ = std::move(items); }
  // How the source plays ("stream" unless set; "remote" plays on another device).
  void playback(std::string how) { std::lock_guard l(mu_); playback_ = std::move(how); }
  // Searches are scripted by kind; calls are logged as
  // "Search:<kind>:<query>:<offset>".
  void search(const std::string& kind, Result<music::SearchResult> r) { std::lock_guard l(mu_); searches_[kind].push_back(std::move(r)); }
  // Suggestions; calls are logged as "Suggest:<query>".
  void suggest(Result<std::vector<std::string>> r) { std::lock_guard l(mu_); suggests_.push_back(std::move(r)); }
  // Lyrics of every track; calls are logged as "Lyrics:<id>".
  void lyrics(Result<music::Lyrics> r) { std::lock_guard l(mu_); lyrics_.push_back(std::move(r)); }

  // Albums and artists by id, logged as "Album:<id>" and "Artist:<id>";
  // saved albums as "SavedAlbums:<offset>"; saves and follows, answered in
  // order then by the last (or success), as "SaveAlbum:<id>:<0|1>" and
  // "FollowArtist:<id>:<0|1>".
  void album(const std::string& id, Result<music::AlbumPage> r) { std::lock_guard l(mu_); albums_.insert_or_assign(id, std::move(r)); }
  void artist(const std::string& id, Result<music::ArtistPage> r) { std::lock_guard l(mu_); artists_.insert_or_assign(id, std::move(r)); }
  void savedAlbums(Result<music::AlbumList> r) { std::lock_guard l(mu_); savedAlbums_.push_back(std::move(r)); }
  // Browse pages by id, answered in order then by the last; logged as
  // "Browse:<id>".
  void browse(const std::string& id, Result<music::Browse> r) { std::lock_guard l(mu_); browses_[id].push_back(std::move(r)); }
  void saveAlbum(Error e) { std::lock_guard l(mu_); saves_.push_back(std::move(e)); }
  void followArtist(Error e) { std::lock_guard l(mu_); follows_.push_back(std::move(e)); }

  // Liked states, logged as "IsLiked:<id>,<id>…"; answered in order, then
  // by the last.
  void isLiked(Result<std::map<std::string, bool>> r) { std::lock_guard l(mu_); isLiked_.push_back(std::move(r)); }
  // Playlists made, logged as "CreatePlaylist:<name>".
  void createPlaylist(Result<music::Playlist> r) { std::lock_guard l(mu_); creates_.push_back(std::move(r)); }
  // The answers of the edits by operation ("Like", "LikeEpisode",
  // "SavePlaylist", "RenamePlaylist", "DeletePlaylist", "AddToPlaylist",
  // "RemoveFromPlaylist", "MovePlaylistTrack"), in order then by the last
  // (success when none). Logged as "Like:<id>:<0|1>",
  // "LikeEpisode:<id>:<0|1>", "SavePlaylist:<id>:<0|1>",
  // "RenamePlaylist:<id>:<name>", "DeletePlaylist:<id>",
  // "AddToPlaylist:<id>:<track>", "RemoveFromPlaylist:<id>:<track>",
  // "MovePlaylistTrack:<id>:<from>:<to>".
  void edit(const std::string& op, Error e) { std::lock_guard l(mu_); edits_[op].push_back(std::move(e)); }

  // Radio and podcasts, answered in order then by the last: stations logged
  // as "Stations", a station's next tracks as "StationNext:<id>", a show's
  // page as "Show:<id>:<offset>" (scripted by show), the subscribed shows
  // as "Shows", subscribing as "SubscribeShow:<id>:<0|1>" (success when
  // none is scripted).
  void stations(Result<std::vector<music::Station>> r) { std::lock_guard l(mu_); stations_.push_back(std::move(r)); }
  void stationNext(Result<std::vector<music::Track>> r) { std::lock_guard l(mu_); nexts_.push_back(std::move(r)); }
  void show(const std::string& id, Result<music::ShowPage> r) { std::lock_guard l(mu_); shows_[id].push_back(std::move(r)); }
  void shows(Result<std::vector<music::Show>> r) { std::lock_guard l(mu_); subscribedShows_.push_back(std::move(r)); }
  void subscribeShow(Error e) { std::lock_guard l(mu_); subscribes_.push_back(std::move(e)); }
  // Accounts: "Account" answers in order then by the last; "SignIn"
  // delivers its prompts through the registered callback before it waits
  // and answers; "SignOut" answers in order then by the last (success when
  // none).
  void account(Result<std::optional<music::Account>> r) { std::lock_guard l(mu_); accounts_.push_back(std::move(r)); }
  void signIn(Result<music::Account> r, std::vector<music::SignInPrompt> prompts = {}) {
    std::lock_guard l(mu_);
    signIns_.push_back(std::move(r));
    prompts_.push_back(std::move(prompts));
  }
  void signOut(Error e) { std::lock_guard l(mu_); signOuts_.push_back(std::move(e)); }
  // Comments, logged as "Comments:<track>:<offset>"; posts as
  // "PostComment:<track>:<text>"; likes through edit("LikeComment", …),
  // logged as "LikeComment:<track>:<comment>:<0|1>".
  void comments(Result<music::CommentPage> r) { std::lock_guard l(mu_); comments_.push_back(std::move(r)); }
  void postComment(Result<music::Comment> r) { std::lock_guard l(mu_); posts_.push_back(std::move(r)); }
  // Sends a prompt through the callback the last sign-in registered.
  void prompt(const music::SignInPrompt& p) {
    std::function<void(const music::SignInPrompt&)> cb;
    { std::lock_guard l(mu_); cb = onPrompt_; }
    if (cb) cb(p);
  }

  // From now on calls wait until released.
  void hold() { std::lock_guard l(mu_); holding_ = true; }
  // Lets call number n (counted from 0 over all calls) go.
  void release(int n) { { std::lock_guard l(mu_); released_.insert(n); } cv_.notify_all(); }
  void releaseAll() { { std::lock_guard l(mu_); holding_ = false; } cv_.notify_all(); }
  // The calls made so far, by operation name ("Playlist:<id>" for one playlist,
  // "Liked:<offset>" for a page of liked songs).
  std::vector<std::string> calls() { std::lock_guard l(mu_); return calls_; }
  int count(const std::string& call) {
    std::lock_guard l(mu_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
  }

  bool Can(std::string_view c) override { return caps_.count(std::string(c)) > 0; }
  music::Info Info() override {
    std::lock_guard l(mu_);
    music::Info i;
    i.ID = id_;
    i.Name = "Fake " + id_;
    i.Navigation = nav_;
    i.Playback = playback_;
    return i;
  }
  Result<music::Browse> Home() override { return answer("Home", homes_); }
  Result<std::vector<music::Track>> Recent() override { return answer("Recent", recents_); }
  Result<std::vector<music::Playlist>> Playlists() override { return answer("Playlists", mines_); }
  Result<music::Playlist> Playlist(const std::string& id) override {
    std::unique_lock l(mu_);
    auto it = lists_.find(id);
    Result<music::Playlist> r = it == lists_.end() ? Result<music::Playlist>(music::ErrUnsupported) : it->second;
    enter(l, "Playlist:" + id);
    return r;
  }

  Result<std::optional<music::Account>> Account() override { return answer("Account", accounts_); }
  Error AddToPlaylist(const std::string& id, const std::vector<std::string>& tracks) override {
    return edited("AddToPlaylist", id + ":" + joined(tracks));
  }
  Result<music::AlbumPage> Album(const std::string& id) override { return byId("Album:", id, albums_); }
  Result<music::ArtistPage> Artist(const std::string& id) override { return byId("Artist:", id, artists_); }
  Result<music::Browse> Browse(const std::string& id) override {
    std::unique_lock l(mu_);
    auto& script = browses_[id];
    l.unlock();
    return answer("Browse:" + id, script);
  }
  Result<music::CommentPage> Comments(const std::string& track, int64_t offset) override {
    return answer("Comments:" + track + ":" + std::to_string(offset), comments_);
  }
  Result<music::Playlist> CreatePlaylist(const std::string& name) override { return answer("CreatePlaylist:" + name, creates_); }
  Error DeletePlaylist(const std::string& id) override { return edited("DeletePlaylist", id); }
  Error FollowArtist(const std::string& id, bool on) override {
    return done("FollowArtist:" + id + (on ? ":1" : ":0"), follows_);
  }
  Result<std::map<std::string, bool>> IsLiked(const std::vector<std::string>& ids) override {
    return answer("IsLiked:" + joined(ids), isLiked_);
  }
  Error Like(const std::string& id, bool on) override { return edited("Like", id + (on ? ":1" : ":0")); }
  Error LikeComment(const std::string& track, const std::string& id, bool on) override {
    return edited("LikeComment", track + ":" + id + (on ? ":1" : ":0"));
  }
  Error LikeEpisode(const std::string& id, bool on) override { return edited("LikeEpisode", id + (on ? ":1" : ":0")); }
  // Logged as "Liked:<offset>".
  Result<music::Page> Liked(int64_t offset) override { return answer("Liked:" + std::to_string(offset), likes_); }
  Result<music::Lyrics> Lyrics(const std::string& id) override { return answer("Lyrics:" + id, lyrics_); }
  Error MovePlaylistTrack(const std::string& id, int64_t from, int64_t to) override {
    return edited("MovePlaylistTrack", id + ":" + std::to_string(from) + ":" + std::to_string(to));
  }
  Result<music::Comment> PostComment(const std::string& track, const std::string& text) override {
    return answer("PostComment:" + track + ":" + text, posts_);
  }
  Result<std::vector<music::Device>> RemoteDevices() override { return music::ErrUnsupported; }
  Error RemotePause() override { return music::ErrUnsupported; }
  Error RemotePlay(const std::vector<std::string>&, int64_t, music::milliseconds) override { return music::ErrUnsupported; }
  Error RemoteResume() override { return music::ErrUnsupported; }
  Error RemoteSeek(music::milliseconds) override { return music::ErrUnsupported; }
  Result<std::optional<music::RemoteState>> RemoteState() override { return music::ErrUnsupported; }
  Error RemoteUse(const std::string&) override { return music::ErrUnsupported; }
  Error RemoteVolume(int64_t) override { return music::ErrUnsupported; }
  Error RemoveFromPlaylist(const std::string& id, const std::vector<std::string>& tracks) override {
    return edited("RemoveFromPlaylist", id + ":" + joined(tracks));
  }
  Error RenamePlaylist(const std::string& id, const std::string& name) override {
    return edited("RenamePlaylist", id + ":" + name);
  }
  Error SaveAlbum(const std::string& id, bool on) override { return done("SaveAlbum:" + id + (on ? ":1" : ":0"), saves_); }
  Error SavePlaylist(const std::string& id, bool on) override { return edited("SavePlaylist", id + (on ? ":1" : ":0")); }
  Result<music::AlbumList> SavedAlbums(int64_t offset) override {
    return answer("SavedAlbums:" + std::to_string(offset), savedAlbums_);
  }
  Result<music::SearchResult> Search(const std::string& q, const music::SearchKind& kind, int64_t offset) override {
    std::unique_lock l(mu_);
    auto& script = searches_[kind];
    l.unlock();
    return answer("Search:" + kind + ":" + q + ":" + std::to_string(offset), script);
  }
  Error SetSetting(const std::string&, const std::string&) override { return music::ErrUnsupported; }
  std::string Setting(const std::string&) override { return {}; }
  Result<music::ShowPage> Show(const std::string& id, int64_t offset) override {
    std::unique_lock l(mu_);
    auto& script = shows_[id];
    l.unlock();
    return answer("Show:" + id + ":" + std::to_string(offset), script);
  }
  Result<std::vector<music::Show>> Shows() override { return answer("Shows", subscribedShows_); }
  Result<std::vector<music::Track>> StationNext(const std::string& id) override { return answer("StationNext:" + id, nexts_); }
  Result<std::vector<music::Station>> Stations() override { return answer("Stations", stations_); }
  Result<music::Account> SignIn() override {
    std::vector<music::SignInPrompt> prompts;
    {
      std::lock_guard l(mu_);
      if (!prompts_.empty()) {
        prompts = prompts_.front();
        if (prompts_.size() > 1) prompts_.pop_front();
      }
    }
    for (const auto& p : prompts) prompt(p);
    return answer("SignIn", signIns_);
  }
  Error SignOut() override { return done("SignOut", signOuts_); }
  void OnSignInPrompt(std::function<void(const music::SignInPrompt&)> callback) override {
    std::lock_guard l(mu_);
    onPrompt_ = std::move(callback);
  }
  Result<music::Stream> Stream(const std::string&, const std::string&) override { return music::ErrUnsupported; }
  Error SubscribeShow(const std::string& id, bool on) override {
    return done("SubscribeShow:" + id + (on ? ":1" : ":0"), subscribes_);
  }
  Result<std::vector<std::string>> Suggest(const std::string& q) override { return answer("Suggest:" + q, suggests_); }

 private:
  static std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
  }
  Error edited(const std::string& op, const std::string& args) {
    std::unique_lock l(mu_);
    auto& script = edits_[op];
    l.unlock();
    return done(op + ":" + args, script);
  }
  // Logs the call and waits while it is held.
  void enter(std::unique_lock<std::mutex>& l, const std::string& name) {
    const int n = static_cast<int>(calls_.size());
    calls_.push_back(name);
    cv_.wait(l, [&] { return !holding_ || released_.count(n) > 0; });
  }
  template <class T>
  Result<T> answer(const std::string& name, std::deque<Result<T>>& script) {
    std::unique_lock l(mu_);
    // The answer is taken when called, so released calls keep their order's answers.
    Result<T> r = script.empty() ? Result<T>(music::ErrUnsupported) : script.front();
    if (script.size() > 1) script.pop_front();
    enter(l, name);
    return r;
  }

  template <class T>
  Result<T> byId(const std::string& op, const std::string& id, std::map<std::string, Result<T>>& script) {
    std::unique_lock l(mu_);
    auto it = script.find(id);
    Result<T> r = it == script.end() ? Result<T>(music::ErrUnsupported) : it->second;
    enter(l, op + id);
    return r;
  }
  Error done(const std::string& name, std::deque<Error>& script) {
    std::unique_lock l(mu_);
    Error e = script.empty() ? Error() : script.front();
    if (script.size() > 1) script.pop_front();
    enter(l, name);
    return e;
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::string id_;
  std::set<std::string> caps_;
  std::vector<music::NavItem> nav_;
  std::string playback_ = "stream";
  std::deque<Result<music::Browse>> homes_;
  std::deque<Result<std::vector<music::Track>>> recents_;
  std::deque<Result<std::vector<music::Playlist>>> mines_;
  std::map<std::string, Result<music::Playlist>> lists_;
  std::deque<Result<music::Page>> likes_;
  std::map<std::string, std::deque<Result<music::SearchResult>>> searches_;
  std::deque<Result<std::vector<std::string>>> suggests_;
  std::deque<Result<music::Lyrics>> lyrics_;
  std::map<std::string, Result<music::AlbumPage>> albums_;
  std::map<std::string, Result<music::ArtistPage>> artists_;
  std::deque<Result<music::AlbumList>> savedAlbums_;
  std::map<std::string, std::deque<Result<music::Browse>>> browses_;
  std::deque<Error> saves_, follows_;
  std::deque<Result<std::map<std::string, bool>>> isLiked_;
  std::deque<Result<music::Playlist>> creates_;
  std::map<std::string, std::deque<Error>> edits_;
  std::deque<Result<std::vector<music::Station>>> stations_;
  std::deque<Result<std::vector<music::Track>>> nexts_;
  std::map<std::string, std::deque<Result<music::ShowPage>>> shows_;
  std::deque<Result<std::vector<music::Show>>> subscribedShows_;
  std::deque<Error> subscribes_;
  std::deque<Result<std::optional<music::Account>>> accounts_;
  std::deque<Result<music::Account>> signIns_;
  std::deque<std::vector<music::SignInPrompt>> prompts_;
  std::deque<Error> signOuts_;
  std::deque<Result<music::CommentPage>> comments_;
  std::deque<Result<music::Comment>> posts_;
  std::function<void(const music::SignInPrompt&)> onPrompt_;
  bool holding_ = false;
  std::set<int> released_;
  std::vector<std::string> calls_;
};

}  // namespace vozo::testing

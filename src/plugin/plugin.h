// One loaded source plug-in: a folder with "plugin.json" and one main
// script, plus its private data folder. Loading reads and checks the
// manifest and compiles the script without running it; the methods here
// answer from the manifest and the data files alone.
//
// Any thread may call the methods of a loaded Plugin.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/music.h"
#include "music/result.h"
#include "music/source.h"
#include "plugin/engine.h"
#include "plugin/manifest.h"
#include "plugin/vm.h"
#include "plugin/web.h"

namespace vozo::plugin {

// Sets the running program's version, against which minAppVersion is
// checked. Set before Discover; empty (no check) until set.
void SetAppVersion(std::string version);
// The version SetAppVersion set; empty until then.
std::string AppVersion();

struct vm;

// The time and memory limits of a plug-in's script. Tests shorten them.
struct Limits {
  // Every export call, and the start of the module's top level.
  std::chrono::milliseconds call{std::chrono::seconds(30)};
  // The "signIn" export.
  std::chrono::milliseconds signIn{std::chrono::seconds(300)};
  // How long a timed-out runtime has to answer a ping before it restarts.
  std::chrono::milliseconds ping{std::chrono::seconds(1)};
  size_t memory = engine::kHeapLimit;
};

// How much a plug-in's script may store with host.storage: the JSON text of
// its keys and values, all together.
inline constexpr size_t kStorageLimit = size_t{8} << 20;

// The error of a call whose runtime ended under it.
inline const Error ErrStopped = Error::New("the plugin stopped; try again");

// Makes `dir` and its missing parents with mode 0700.
Error MakePrivateDir(const std::filesystem::path& dir);

// The file in a plug-in's data folder naming where its keyring secrets are
// kept. A data folder made for a new owner gets a fresh name, so a plug-in
// that later takes the same id never reads the secrets of the one before;
// a folder without the file (made before owners were recorded) has the
// secrets it kept under the bare id moved under a fresh name when it next
// loads, and a plug-in without a data folder reads none there and names its
// own before its first secret.
inline constexpr const char* kSecretsFile = ".secrets";

// A plug-in is a music source: each operation but Can, Info, Setting and
// SetSetting calls the script's export of the same name (lower-case first
// letter) with its argument object, within the call limit ("signIn" within
// its own). Answers are decoded into fresh records and their tracks carry
// the plug-in's id as their source.
class Plugin : public std::enable_shared_from_this<Plugin>,
               public music::Source,
               public music::Recorder,
               public music::Prompter {
 public:
  // Loads the plug-in in folder `dir`; its data folder is `dataRoot`/<id>.
  // No script runs.
  static Result<std::shared_ptr<Plugin>> Load(const std::filesystem::path& dir, const std::filesystem::path& dataRoot);

  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin();

  // The manifest after defaults; fixed for the plug-in's life.
  const plugin::Manifest& Manifest() const { return manifest_; }
  const std::string& ID() const { return manifest_.ID; }
  const std::filesystem::path& Dir() const { return dir_; }
  const std::filesystem::path& DataDir() const { return data_; }
  // The icon file inside the plug-in folder, or empty when there is none.
  std::filesystem::path IconFile() const;

  // The manifest's source information in the current language.
  music::Info Info() override;
  // The same in the language `language` ("en", "zh-CN").
  music::Info InfoIn(std::string_view language) const;
  // The name where an English name is wanted.
  std::string EnglishName() const { return manifest_.Name; }
  // Whether the main module exports `name`.
  bool Can(std::string_view name) override;
  // The export names of the main module.
  const std::set<std::string>& Exports() const { return module_->exports; }
  // `text` through the table of `language`, or unchanged.
  std::string t(std::string_view language, const std::string& text) const;

  // The user's value of a setting; empty when unset.
  std::string Setting(const std::string& key) override;
  // Stores a setting's value and tells a running script. Values of
  // password-type settings go to the secret store when one answers. When
  // "settings.json" cannot be written the value stays what it was.
  Error SetSetting(const std::string& key, const std::string& value) override;

  plugin::Permissions Permissions() const { return manifest_.Permissions; }
  bool Granted() const;
  // Sets whether the plug-in may start programs; a running script restarts
  // on its next call so that its web allow-list follows. When
  // "granted.json" cannot be written the grant stays what it was.
  Error Grant(bool on);

  // The callback host.signInPrompt calls while the plug-in signs in.
  void OnSignInPrompt(std::function<void(const music::SignInPrompt&)> callback) override;
  // Hands `prompt` to that callback, when there is one, with no lock held.
  void signInPrompt(const music::SignInPrompt& prompt) const;

  // The headers to add to the program's own request for `url` of `kind`
  // ("image" or "audio"), or none when no rule applies. Never fails.
  std::optional<std::map<std::string, std::string>> HeadersFor(std::string_view url, std::string_view kind) const;

  // The script's stored value under `key` as JSON text; empty when unset.
  std::string StorageGet(const std::string& key) const;
  // Stores raw JSON text under `key` (remove with an empty text) and writes
  // "storage.json"; memory keeps the value when the write fails. A value
  // that would take the storage past kStorageLimit is refused and nothing
  // changes.
  Error StorageSet(const std::string& key, std::string json);

  Result<std::optional<music::Account>> Account() override;
  Error AddToPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) override;
  Result<music::AlbumPage> Album(const std::string& albumId) override;
  Result<music::ArtistPage> Artist(const std::string& artistId) override;
  Result<music::Browse> Browse(const std::string& pageId) override;
  Result<music::CommentPage> Comments(const std::string& trackId, int64_t offset) override;
  Result<music::Playlist> CreatePlaylist(const std::string& name) override;
  Error DeletePlaylist(const std::string& playlistId) override;
  Error FollowArtist(const std::string& artistId, bool on) override;
  Result<music::Browse> Home() override;
  Result<std::map<std::string, bool>> IsLiked(const std::vector<std::string>& trackIds) override;
  Error Like(const std::string& trackId, bool on) override;
  Error LikeComment(const std::string& trackId, const std::string& commentId, bool on) override;
  Error LikeEpisode(const std::string& episodeId, bool on) override;
  Result<music::Page> Liked(int64_t offset) override;
  Result<music::Lyrics> Lyrics(const std::string& trackId) override;
  Error MovePlaylistTrack(const std::string& playlistId, int64_t from, int64_t to) override;
  Result<music::Playlist> Playlist(const std::string& playlistId) override;
  Result<std::vector<music::Playlist>> Playlists() override;
  Result<music::Comment> PostComment(const std::string& trackId, const std::string& text) override;
  Result<std::vector<music::Track>> Recent() override;
  Result<std::vector<music::Device>> RemoteDevices() override;
  Error RemotePause() override;
  Error RemotePlay(const std::vector<std::string>& trackIds, int64_t start, music::milliseconds position) override;
  Error RemoteResume() override;
  Error RemoteSeek(music::milliseconds position) override;
  Result<std::optional<music::RemoteState>> RemoteState() override;
  Error RemoteUse(const std::string& deviceId) override;
  Error RemoteVolume(int64_t percent) override;
  Error RemoveFromPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) override;
  Error RenamePlaylist(const std::string& playlistId, const std::string& name) override;
  Error SaveAlbum(const std::string& albumId, bool on) override;
  Error SavePlaylist(const std::string& playlistId, bool on) override;
  Result<music::AlbumList> SavedAlbums(int64_t offset) override;
  Result<music::SearchResult> Search(const std::string& query, const music::SearchKind& kind, int64_t offset) override;
  Result<music::ShowPage> Show(const std::string& showId, int64_t offset) override;
  Result<std::vector<music::Show>> Shows() override;
  Result<music::Account> SignIn() override;
  Error SignOut() override;
  Result<std::vector<music::Track>> StationNext(const std::string& stationId) override;
  Result<std::vector<music::Station>> Stations() override;
  // The stream's address must be a web address (else ErrUnavailable); the
  // manifest's audio headers are added where the answer has none of the
  // same name, and headers the program may not send are dropped.
  Result<music::Stream> Stream(const std::string& trackId, const std::string& quality) override;
  Error SubscribeShow(const std::string& showId, bool on) override;
  Result<std::vector<std::string>> Suggest(const std::string& query) override;
  // Tells the script a track was played; failures are only logged.
  void Played(const music::Track& track) override;

  // Stops the script runtime when one runs; calls waiting on it fail at
  // once with ErrStopped.
  void Close();

  // Calls export `name` with the JSON text `argJson` (none: undefined) and
  // gives the answer's JSON text. The runtime starts on first use; the call
  // may take at most `limit` once posted. ErrUnsupported, without starting
  // anything, when the module does not export the name. Never call it on
  // the UI thread or the plug-in's own loop.
  Result<std::string> callJSON(std::chrono::milliseconds limit, const std::string& name,
                               std::optional<std::string> argJson);
  // callJSON with the argument encoded and the answer decoded into `out`
  // (a null answer leaves `out` as it was; `out` may be null).
  // (Defined in plugin/plugin_call.h, which brings the JSON codec along.)
  template <class A, class D>
  Error callWithin(std::chrono::milliseconds limit, const std::string& name, const A& arg, D* out);
  // callWithin with the ordinary limit.
  template <class A, class D>
  Error call(const std::string& name, const A& arg, D* out);

  Limits limits() const;
  void SetLimitsForTest(const Limits& limits);

 private:
  Plugin() = default;

  template <class D>
  static Error decodeAnswer(const std::string& text, D& out);

  // Calls an export of a source operation with its limit.
  Result<std::string> op(const std::string& name, std::optional<std::string> arg);
  // The running runtime, started when there is none.
  Result<std::shared_ptr<vm>> running();
  // The running runtime or none.
  std::shared_ptr<vm> current() const;
  Result<std::shared_ptr<vm>> start();
  // What the script's web interfaces may reach. Caller holds mu_.
  web::Options webOptions() const;
  // Keeps a runtime that answers a ping; drops one that does not.
  void dropIfStuck(const std::shared_ptr<vm>& v);
  // Forgets the runtime (when it is still the current one) and closes it
  // in the background.
  void drop(const std::shared_ptr<vm>& v, Error why);
  // Runs export `name` on the loop thread and hands the outcome to `done`.
  void ask(vm& v, engine::Runtime& rt, const std::string& name, const std::optional<std::string>& argJson,
           std::function<void(answer)> done);

  // Writes `value` as the data file `name`, creating the data folder (0700)
  // when missing; the file is private (0600) and put in place by a rename.
  Error writeJSON(const std::string& name, const std::string& json) const;
  bool secretKey(const std::string& key) const;
  std::string secretName(const std::string& key) const;
  // The settings as "settings.json" holds them: without the secrets the
  // secret store keeps. Caller holds mu_.
  std::map<std::string, std::string> settingsFileCopy() const;

  plugin::Manifest manifest_;
  std::filesystem::path dir_;
  std::filesystem::path data_;
  // What the keyring names of the secrets start with (see kSecretsFile).
  std::string secretPrefix_;
  std::shared_ptr<const engine::Module> module_;
  std::map<std::string, std::map<std::string, std::string>> locales_;

  // Held while the runtime starts or closes. Lock order: starting_, then
  // mu_, then a runtime's own lock.
  std::mutex starting_;

  // Serialises SetSetting calls, so the file and the keyring get their
  // values in call order. Lock order: setMu_, then mu_, then writeMu_.
  std::mutex setMu_;
  // Serialises Grant calls, so a failed one puts back the flag it found.
  // Taken before mu_.
  std::mutex grantMu_;
  // Serialises storage changes, so "storage.json" gets them in order while
  // readers of mu_ never wait for the file. Taken before mu_.
  std::mutex storageMu_;
  mutable std::mutex mu_;  // guards the fields below
  std::map<std::string, std::string> settings_;
  std::map<std::string, std::string> storage_;
  size_t storageBytes_ = 0;  // keys and values of storage_
  bool granted_ = false;
  // Password-type settings whose value the secret store holds.
  std::set<std::string> inKeyring_;
  std::function<void(const music::SignInPrompt&)> prompt_;
  std::shared_ptr<vm> vm_;
  Limits limits_;

  // Orders the writes of data files, innermost of the plug-in's locks.
  mutable std::mutex writeMu_;
};

// Loads every plug-in folder in `folder` (not files, not names starting with
// "."), in name order; a folder that fails to load is logged and skipped.
// Never fails.
std::vector<std::shared_ptr<Plugin>> Discover(const std::filesystem::path& folder, const std::filesystem::path& dataRoot);

}  // namespace vozo::plugin

// The interface every place music comes from implements: the local library
// and each plug-in. Callers ask Can before offering an action and tell
// failures apart by the four shared errors, found by unwrapping (Is).
//
// Several operations of one source may run at once on background threads;
// each source guards its own state. Info, Can and Setting are cheap and are
// also called on the UI thread.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/music.h"
#include "music/result.h"

namespace vozo::music {

// The shared source errors, compared by identity.
inline const Error ErrSignIn = Error::New("sign in first");
inline const Error ErrSetup = Error::New("the plugin needs setting up");
inline const Error ErrUnavailable = Error::New("not available");
inline const Error ErrUnsupported = Error::New("not supported by this source");

// `kind` itself when `reason` is empty, else an error reading
// "<kind's text>: <reason>" that unwraps to `kind`.
Error Fail(const Error& kind, std::string_view reason);
// The reason of the first Fail error in the chain; empty when there is none.
std::string Reason(const Error& err);

// The capability names, in their fixed order. Each names the operation of the
// same name with a lower-case first letter and the plug-in export behind it.
inline constexpr std::array<std::string_view, 36> kCapabilities = {
    "signIn", "signOut", "account", "search", "suggest", "playlists", "playlist", "album", "artist",
    "liked", "recent", "home", "browse", "isLiked", "like", "likeEpisode", "createPlaylist",
    "renamePlaylist", "deletePlaylist", "addToPlaylist", "removeFromPlaylist", "movePlaylistTrack",
    "savePlaylist", "followArtist", "saveAlbum", "savedAlbums", "shows", "show", "subscribeShow",
    "stations", "stationNext", "comments", "likeComment", "postComment", "lyrics", "stream"};

using std::chrono::milliseconds;

class Source {
 public:
  virtual ~Source() = default;

  // The signed-in user; none, without an error, when nobody is signed in.
  virtual Result<std::optional<music::Account>> Account() = 0;
  virtual Error AddToPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) = 0;
  virtual Result<AlbumPage> Album(const std::string& albumId) = 0;
  virtual Result<ArtistPage> Artist(const std::string& artistId) = 0;
  virtual Result<music::Browse> Browse(const std::string& pageId) = 0;
  // Whether the source offers the capability of that name.
  virtual bool Can(std::string_view capability) = 0;
  virtual Result<CommentPage> Comments(const std::string& trackId, int64_t offset) = 0;
  virtual Result<music::Playlist> CreatePlaylist(const std::string& name) = 0;
  virtual Error DeletePlaylist(const std::string& playlistId) = 0;
  virtual Error FollowArtist(const std::string& artistId, bool on) = 0;
  virtual Result<music::Browse> Home() = 0;
  virtual music::Info Info() = 0;
  // Which of the tracks the user likes; an id missing from the map is not liked.
  virtual Result<std::map<std::string, bool>> IsLiked(const std::vector<std::string>& trackIds) = 0;
  virtual Error Like(const std::string& trackId, bool on) = 0;
  virtual Error LikeComment(const std::string& trackId, const std::string& commentId, bool on) = 0;
  virtual Error LikeEpisode(const std::string& episodeId, bool on) = 0;
  virtual Result<Page> Liked(int64_t offset) = 0;
  virtual Result<music::Lyrics> Lyrics(const std::string& trackId) = 0;
  virtual Error MovePlaylistTrack(const std::string& playlistId, int64_t from, int64_t to) = 0;
  virtual Result<music::Playlist> Playlist(const std::string& playlistId) = 0;
  virtual Result<std::vector<music::Playlist>> Playlists() = 0;
  virtual Result<Comment> PostComment(const std::string& trackId, const std::string& text) = 0;
  virtual Result<std::vector<Track>> Recent() = 0;
  virtual Result<std::vector<Device>> RemoteDevices() = 0;
  virtual Error RemotePause() = 0;
  virtual Error RemotePlay(const std::vector<std::string>& trackIds, int64_t start, milliseconds position) = 0;
  virtual Error RemoteResume() = 0;
  virtual Error RemoteSeek(milliseconds position) = 0;
  // What the remote device plays; none when nothing.
  virtual Result<std::optional<music::RemoteState>> RemoteState() = 0;
  virtual Error RemoteUse(const std::string& deviceId) = 0;
  virtual Error RemoteVolume(int64_t percent) = 0;
  virtual Error RemoveFromPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) = 0;
  virtual Error RenamePlaylist(const std::string& playlistId, const std::string& name) = 0;
  virtual Error SaveAlbum(const std::string& albumId, bool on) = 0;
  virtual Error SavePlaylist(const std::string& playlistId, bool on) = 0;
  virtual Result<AlbumList> SavedAlbums(int64_t offset) = 0;
  virtual Result<SearchResult> Search(const std::string& query, const SearchKind& kind, int64_t offset) = 0;
  virtual Error SetSetting(const std::string& key, const std::string& value) = 0;
  // The stored value of a setting; empty when unset.
  virtual std::string Setting(const std::string& key) = 0;
  virtual Result<ShowPage> Show(const std::string& showId, int64_t offset) = 0;
  virtual Result<std::vector<music::Show>> Shows() = 0;
  // Signs the user in interactively; may take minutes.
  virtual Result<music::Account> SignIn() = 0;
  virtual Error SignOut() = 0;
  virtual Result<std::vector<Track>> StationNext(const std::string& stationId) = 0;
  virtual Result<std::vector<Station>> Stations() = 0;
  // Where and how to fetch the track's audio; quality is "standard", "high" or "lossless".
  virtual Result<music::Stream> Stream(const std::string& trackId, const std::string& quality) = 0;
  virtual Error SubscribeShow(const std::string& showId, bool on) = 0;
  virtual Result<std::vector<std::string>> Suggest(const std::string& query) = 0;
};

// Optional: told once when one of the source's tracks starts to play.
class Recorder {
 public:
  virtual ~Recorder() = default;
  virtual void Played(const Track& track) = 0;
};

// Optional: delivers what a source wants shown while SignIn runs.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void OnSignInPrompt(std::function<void(const SignInPrompt&)> callback) = 0;
};

// A source that offers nothing: every operation fails with ErrUnsupported,
// Account answers none, Can says no, settings are empty. Sources and test
// fakes override what they offer.
class BasicSource : public Source {
 public:
  Result<std::optional<music::Account>> Account() override { return std::optional<music::Account>(); }
  Error AddToPlaylist(const std::string&, const std::vector<std::string>&) override { return ErrUnsupported; }
  Result<AlbumPage> Album(const std::string&) override { return ErrUnsupported; }
  Result<ArtistPage> Artist(const std::string&) override { return ErrUnsupported; }
  Result<music::Browse> Browse(const std::string&) override { return ErrUnsupported; }
  bool Can(std::string_view) override { return false; }
  Result<CommentPage> Comments(const std::string&, int64_t) override { return ErrUnsupported; }
  Result<music::Playlist> CreatePlaylist(const std::string&) override { return ErrUnsupported; }
  Error DeletePlaylist(const std::string&) override { return ErrUnsupported; }
  Error FollowArtist(const std::string&, bool) override { return ErrUnsupported; }
  Result<music::Browse> Home() override { return ErrUnsupported; }
  music::Info Info() override { return {}; }
  Result<std::map<std::string, bool>> IsLiked(const std::vector<std::string>&) override { return ErrUnsupported; }
  Error Like(const std::string&, bool) override { return ErrUnsupported; }
  Error LikeComment(const std::string&, const std::string&, bool) override { return ErrUnsupported; }
  Error LikeEpisode(const std::string&, bool) override { return ErrUnsupported; }
  Result<Page> Liked(int64_t) override { return ErrUnsupported; }
  Result<music::Lyrics> Lyrics(const std::string&) override { return ErrUnsupported; }
  Error MovePlaylistTrack(const std::string&, int64_t, int64_t) override { return ErrUnsupported; }
  Result<music::Playlist> Playlist(const std::string&) override { return ErrUnsupported; }
  Result<std::vector<music::Playlist>> Playlists() override { return ErrUnsupported; }
  Result<Comment> PostComment(const std::string&, const std::string&) override { return ErrUnsupported; }
  Result<std::vector<Track>> Recent() override { return ErrUnsupported; }
  Result<std::vector<Device>> RemoteDevices() override { return ErrUnsupported; }
  Error RemotePause() override { return ErrUnsupported; }
  Error RemotePlay(const std::vector<std::string>&, int64_t, milliseconds) override { return ErrUnsupported; }
  Error RemoteResume() override { return ErrUnsupported; }
  Error RemoteSeek(milliseconds) override { return ErrUnsupported; }
  Result<std::optional<music::RemoteState>> RemoteState() override { return ErrUnsupported; }
  Error RemoteUse(const std::string&) override { return ErrUnsupported; }
  Error RemoteVolume(int64_t) override { return ErrUnsupported; }
  Error RemoveFromPlaylist(const std::string&, const std::vector<std::string>&) override { return ErrUnsupported; }
  Error RenamePlaylist(const std::string&, const std::string&) override { return ErrUnsupported; }
  Error SaveAlbum(const std::string&, bool) override { return ErrUnsupported; }
  Error SavePlaylist(const std::string&, bool) override { return ErrUnsupported; }
  Result<AlbumList> SavedAlbums(int64_t) override { return ErrUnsupported; }
  Result<SearchResult> Search(const std::string&, const SearchKind&, int64_t) override { return ErrUnsupported; }
  Error SetSetting(const std::string&, const std::string&) override { return {}; }
  std::string Setting(const std::string&) override { return {}; }
  Result<ShowPage> Show(const std::string&, int64_t) override { return ErrUnsupported; }
  Result<std::vector<music::Show>> Shows() override { return ErrUnsupported; }
  Result<music::Account> SignIn() override { return ErrUnsupported; }
  Error SignOut() override { return ErrUnsupported; }
  Result<std::vector<Track>> StationNext(const std::string&) override { return ErrUnsupported; }
  Result<std::vector<Station>> Stations() override { return ErrUnsupported; }
  Result<music::Stream> Stream(const std::string&, const std::string&) override { return ErrUnsupported; }
  Error SubscribeShow(const std::string&, bool) override { return ErrUnsupported; }
  Result<std::vector<std::string>> Suggest(const std::string&) override { return ErrUnsupported; }
};

}  // namespace vozo::music

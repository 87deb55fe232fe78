// A loaded plug-in as a music source: every operation is a call of the
// export of the same name, with its argument object; answers are decoded
// into the records, and tracks are stamped with the plug-in's id.
#include <algorithm>
#include <cctype>

#include "music/ascii.h"
#include "music/format.h"
#include "music/log.h"
#include "music/source.h"
#include "plugin/plugin.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

using nlohmann::json;

// Argument objects are written with their members in ascending key order.
std::optional<std::string> args(const json& members) {
  // nlohmann::json keeps an object's members sorted by key, so their order at the call sites
  // doesn't matter. An export without an argument gets std::nullopt from its caller instead of
  // going through here.
  vozo::json::Writer w;
  w.Dynamic(members);
  return w.Take();
}

// Whether `url` is an http or https address.
bool webAddress(std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  return asciiEqualFold(scheme, "http") || asciiEqualFold(scheme, "https");
}

// A plug-in may not point the program at local files: image addresses that
// are not web addresses are dropped before the answer is decoded.
void scrubImages(vozo::json::Value& v) {
  if (v.is_array()) {
    // Records can sit in lists and lists in records, so the walk goes all the way down; numbers,
    // flags and null end it.
    for (auto& item : v) scrubImages(item);
    return;
  }
  if (!v.is_object()) return;
  for (auto it = v.begin(); it != v.end(); ++it) {
    // Keys are matched in any case, so "ImageURL" is caught as well. One of these keys holding a
    // list or an object fails is_string and is walked like any other member.
    if ((asciiEqualFold(it.key(), "imageUrl") || asciiEqualFold(it.key(), "avatarUrl")) && it.value().is_string()) {
      // Emptied rather than erased: the member stays a string and the iterator stays valid.
      if (!webAddress(it.value().get_ref<const std::string&>())) it.value() = "";
    } else {
      scrubImages(it.value());
    }
  }
}

// Decodes an answer into a fresh value; null gives the empty value.
template <class T>
Result<T> decode(const std::string& text) {
  Result<vozo::json::Value> v = vozo::json::Parse(text);
  if (!v) return v.error();
  // A null answer returns this untouched, as a success: a list export that answers null gives an
  // empty list.
  T out{};
  if (v->is_null()) return out;
  // Must come before FromValue, which fills the record from the value; after it the addresses
  // would already be in the result.
  scrubImages(*v);
  if (Error err = vozo::json::FromValue(*v, out)) return err;
  return out;
}

// Decodes an answer where null means none.
template <class T>
Result<std::optional<T>> decodeOptional(const std::string& text) {
  // Told apart before decode, which would turn null into a filled optional holding an empty T.
  if (text == "null") return std::optional<T>();
  Result<T> v = decode<T>(text);
  if (!v) return v.error();
  return std::optional<T>(std::move(*v));
}

// Every track and playlist a plug-in answers with carries its id as the
// source. Answers that hold neither are left as they are.
template <class T>
void stamp(T&, const std::string&) {}

// The plain overloads win over the template above for the types they name; any other type, such as
// music::Lyrics, falls to the template and stays unchanged. A new record that holds tracks
// therefore needs an overload of its own, or its tracks go out unstamped without a compile error.
// The id overwrites whatever Source the decoded track had.
void stamp(std::vector<music::Track>& tracks, const std::string& id) {
  for (music::Track& t : tracks) t.Source = id;
}

void stamp(music::Playlist& p, const std::string& id) { stamp(p.Tracks, id); }

void stamp(std::vector<music::Playlist>& playlists, const std::string& id) {
  for (music::Playlist& p : playlists) stamp(p, id);
}

// A section can hold tracks and playlists, and both are stamped, the playlists down to their own
// tracks.
void stamp(music::Browse& b, const std::string& id) {
  for (music::Section& s : b.Sections) {
    stamp(s.Tracks, id);
    stamp(s.Playlists, id);
  }
}

void stamp(music::AlbumPage& page, const std::string& id) { stamp(page.Tracks, id); }
void stamp(music::ArtistPage& page, const std::string& id) { stamp(page.Tracks, id); }
void stamp(music::Page& page, const std::string& id) { stamp(page.Tracks, id); }
void stamp(music::ShowPage& page, const std::string& id) { stamp(page.Episodes, id); }

void stamp(music::SearchResult& found, const std::string& id) {
  stamp(found.Tracks, id);
  stamp(found.Playlists, id);
}

// Decodes an export's answer and stamps what it holds with the plug-in's id.
template <class T>
Result<T> decodeStamped(Result<std::string> r, const std::string& id) {
  // A failed call is passed on before anything is parsed, and a failed decode is returned without
  // stamping.
  if (!r) return r.error();
  Result<T> v = decode<T>(*r);
  if (v) stamp(*v, id);
  return v;
}

// A line break in a name or value would end the header early and start another: the value "a\r\nX:
// b" would send X as well. A colon would cut the name short. Host and Content-Length follow from
// the request itself, so a plug-in's own are turned down.
bool forbiddenHeader(const std::string& name, const std::string& value) {
  return name.empty() || name.find_first_of(":\r\n") != std::string::npos || asciiEqualFold(name, "host") ||
         asciiEqualFold(name, "content-length") || value.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

// The export calls themselves, without an argument or with one.
Result<std::string> Plugin::op(const std::string& name, std::optional<std::string> arg) {
  // The methods below all enter the script through here. signIn runs under a limit of its own; the
  // other exports share one.
  return callJSON(name == "signIn" ? limits().signIn : limits().call, name, std::move(arg));
}

Result<std::optional<music::Account>> Plugin::Account() {
  auto r = op("account", std::nullopt);
  if (!r) return r.error();
  // A null answer is a success with no account in it; SignIn, by contrast, decodes null into an
  // empty account.
  return decodeOptional<music::Account>(*r);
}

Error Plugin::AddToPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) {
  // Only the error is taken: whatever text the export answers is dropped without decoding. The
  // other methods that return Error work alike.
  return op("addToPlaylist", args({{"id", playlistId}, {"trackIds", trackIds}})).error();
}

Result<music::AlbumPage> Plugin::Album(const std::string& albumId) {
  return decodeStamped<music::AlbumPage>(op("album", args({{"id", albumId}})), ID());
}

Result<music::ArtistPage> Plugin::Artist(const std::string& artistId) {
  return decodeStamped<music::ArtistPage>(op("artist", args({{"id", artistId}})), ID());
}

Result<music::Browse> Plugin::Browse(const std::string& pageId) {
  // The key is "page" here, not "id". Home decodes the same record from an export that takes no
  // argument.
  return decodeStamped<music::Browse>(op("browse", args({{"page", pageId}})), ID());
}

Result<music::CommentPage> Plugin::Comments(const std::string& trackId, int64_t offset) {
  // CommentPage has no stamp overload, so it passes through unchanged; decodeStamped serves only
  // to decode it.
  return decodeStamped<music::CommentPage>(op("comments", args({{"offset", offset}, {"trackId", trackId}})), ID());
}

Result<music::Playlist> Plugin::CreatePlaylist(const std::string& name) {
  return decodeStamped<music::Playlist>(op("createPlaylist", args({{"name", name}})), ID());
}

Error Plugin::DeletePlaylist(const std::string& playlistId) {
  return op("deletePlaylist", args({{"id", playlistId}})).error();
}

Error Plugin::FollowArtist(const std::string& artistId, bool on) {
  return op("followArtist", args({{"id", artistId}, {"on", on}})).error();
}

Result<music::Browse> Plugin::Home() {
  return decodeStamped<music::Browse>(op("home", std::nullopt), ID());
}

Result<std::map<std::string, bool>> Plugin::IsLiked(const std::vector<std::string>& trackIds) {
  // The map holds just what the script answered: an id it left out is absent, not false, and a
  // null answer gives an empty map.
  return decodeStamped<std::map<std::string, bool>>(op("isLiked", args({{"ids", trackIds}})), ID());
}

Error Plugin::Like(const std::string& trackId, bool on) { return op("like", args({{"id", trackId}, {"on", on}})).error(); }

Error Plugin::LikeComment(const std::string& trackId, const std::string& commentId, bool on) {
  return op("likeComment", args({{"commentId", commentId}, {"on", on}, {"trackId", trackId}})).error();
}

Error Plugin::LikeEpisode(const std::string& episodeId, bool on) {
  return op("likeEpisode", args({{"id", episodeId}, {"on", on}})).error();
}

Result<music::Page> Plugin::Liked(int64_t offset) {
  return decodeStamped<music::Page>(op("liked", args({{"offset", offset}})), ID());
}

Result<music::Lyrics> Plugin::Lyrics(const std::string& trackId) {
  return decodeStamped<music::Lyrics>(op("lyrics", args({{"id", trackId}})), ID());
}

Error Plugin::MovePlaylistTrack(const std::string& playlistId, int64_t from, int64_t to) {
  // Both positions go to the script as given, so what an index past the end does is the script's
  // to decide.
  return op("movePlaylistTrack", args({{"from", from}, {"id", playlistId}, {"to", to}})).error();
}

Result<music::Playlist> Plugin::Playlist(const std::string& playlistId) {
  return decodeStamped<music::Playlist>(op("playlist", args({{"id", playlistId}})), ID());
}

Result<std::vector<music::Playlist>> Plugin::Playlists() {
  return decodeStamped<std::vector<music::Playlist>>(op("playlists", std::nullopt), ID());
}

Result<music::Comment> Plugin::PostComment(const std::string& trackId, const std::string& text) {
  return decodeStamped<music::Comment>(op("postComment", args({{"text", text}, {"trackId", trackId}})), ID());
}

Result<std::vector<music::Track>> Plugin::Recent() {
  return decodeStamped<std::vector<music::Track>>(op("recent", std::nullopt), ID());
}

Result<std::vector<music::Device>> Plugin::RemoteDevices() {
  return decodeStamped<std::vector<music::Device>>(op("remoteDevices", std::nullopt), ID());
}

Error Plugin::RemotePause() { return op("remotePause", std::nullopt).error(); }

Error Plugin::RemotePlay(const std::vector<std::string>& trackIds, int64_t start, music::milliseconds position) {
  // The script gets the position as a plain number of milliseconds: 90 seconds arrive as 90000.
  return op("remotePlay", args({{"ids", trackIds}, {"position", position.count()}, {"start", start}})).error();
}

Error Plugin::RemoteResume() { return op("remoteResume", std::nullopt).error(); }

Error Plugin::RemoteSeek(music::milliseconds position) {
  return op("remoteSeek", args({{"position", position.count()}})).error();
}

Result<std::optional<music::RemoteState>> Plugin::RemoteState() {
  auto r = op("remoteState", std::nullopt);
  if (!r) return r.error();
  return decodeOptional<music::RemoteState>(*r);
}

Error Plugin::RemoteUse(const std::string& deviceId) { return op("remoteUse", args({{"deviceId", deviceId}})).error(); }

Error Plugin::RemoteVolume(int64_t percent) { return op("remoteVolume", args({{"percent", percent}})).error(); }

Error Plugin::RemoveFromPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) {
  return op("removeFromPlaylist", args({{"id", playlistId}, {"trackIds", trackIds}})).error();
}

Error Plugin::RenamePlaylist(const std::string& playlistId, const std::string& name) {
  return op("renamePlaylist", args({{"id", playlistId}, {"name", name}})).error();
}

Error Plugin::SaveAlbum(const std::string& albumId, bool on) {
  return op("saveAlbum", args({{"id", albumId}, {"on", on}})).error();
}

Error Plugin::SavePlaylist(const std::string& playlistId, bool on) {
  return op("savePlaylist", args({{"id", playlistId}, {"on", on}})).error();
}

Result<music::AlbumList> Plugin::SavedAlbums(int64_t offset) {
  return decodeStamped<music::AlbumList>(op("savedAlbums", args({{"offset", offset}})), ID());
}

Result<music::SearchResult> Plugin::Search(const std::string& query, const music::SearchKind& kind, int64_t offset) {
  return decodeStamped<music::SearchResult>(op("search", args({{"kind", kind}, {"offset", offset}, {"query", query}})), ID());
}

Result<music::ShowPage> Plugin::Show(const std::string& showId, int64_t offset) {
  return decodeStamped<music::ShowPage>(op("show", args({{"id", showId}, {"offset", offset}})), ID());
}

Result<std::vector<music::Show>> Plugin::Shows() {
  return decodeStamped<std::vector<music::Show>>(op("shows", std::nullopt), ID());
}

Result<music::Account> Plugin::SignIn() {
  return decodeStamped<music::Account>(op("signIn", std::nullopt), ID());
}

Error Plugin::SignOut() { return op("signOut", std::nullopt).error(); }

Result<std::vector<music::Track>> Plugin::StationNext(const std::string& stationId) {
  return decodeStamped<std::vector<music::Track>>(op("stationNext", args({{"id", stationId}})), ID());
}

Result<std::vector<music::Station>> Plugin::Stations() {
  return decodeStamped<std::vector<music::Station>>(op("stations", std::nullopt), ID());
}

Result<music::Stream> Plugin::Stream(const std::string& trackId, const std::string& quality) {
  auto r = op("stream", args({{"id", trackId}, {"quality", quality}}));
  if (!r) return r.error();
  // Decoded without stamping. A null answer gives a stream with an empty URL, which the address
  // check below turns into ErrUnavailable.
  auto stream = decode<music::Stream>(*r);
  if (!stream) return stream;
  // The player opens what a stream names; only web addresses may come from
  // a plug-in, never the user's own files.
  if (!webAddress(stream->URL)) return music::Fail(music::ErrUnavailable, "the plugin gave no web address for it");
  // Done before the rules are merged: a header dropped here no longer counts as the plug-in's own,
  // so a rule of the same name can fill its place.
  std::erase_if(stream->Headers, [](const auto& h) { return forbiddenHeader(h.first, h.second); });
  if (auto rules = HeadersFor(stream->URL, "audio")) {
    for (const auto& [name, value] : *rules) {
      // With "user-agent" from the script and "User-Agent" in the rules, the script's header stays
      // and the rule is skipped; an exact comparison would miss the match.
      const bool own = std::any_of(stream->Headers.begin(), stream->Headers.end(),
                                   [&](const auto& h) { return asciiEqualFold(h.first, name); });
      if (!own) stream->Headers.emplace(name, value);
    }
  }
  return stream;
}

Error Plugin::SubscribeShow(const std::string& showId, bool on) {
  return op("subscribeShow", args({{"id", showId}, {"on", on}})).error();
}

Result<std::vector<std::string>> Plugin::Suggest(const std::string& query) {
  return decodeStamped<std::vector<std::string>>(op("suggest", args({{"query", query}})), ID());
}

void Plugin::Played(const music::Track& track) {
  auto r = op("played", args({{"id", track.ID}}));
  // Nothing is returned, so a failure shows up only in the log. ErrUnsupported is kept out of it,
  // or a plug-in that gives it would add a line for each track played.
  if (!r && r.error() != music::ErrUnsupported) log::Printf("plugin %s: played: %v", ID(), r.error());
}

}  // namespace vozo::plugin

/*
 * Checks the layer between the music source operations and a script's exports, in both directions.
 * A generated script records the argument each operation sends and returns whatever answer the
 * test has stored, so no real service is needed. Storing an answer, running the operation and
 * reading the record are separate calls that rely on the same runtime staying alive between them,
 * as the script keeps both in module variables. The later tests cover what happens to an answer on
 * its way back: decoding, source stamping, header merging and the dropping of addresses.
 */
#include <gtest/gtest.h>

#include "music/log.h"
#include "music/source.h"
#include "plugin/plugin.h"
#include "plugin_fixture.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;

// Each name becomes an export of the echo script and needs a row in the table of ArgumentObjects,
// which compares the two sizes.
constexpr const char* kExports[] = {
    "account", "addToPlaylist", "album", "artist", "browse", "comments", "createPlaylist", "deletePlaylist",
    "followArtist", "home", "isLiked", "like", "likeComment", "likeEpisode", "liked", "lyrics",
    "movePlaylistTrack", "playlist", "playlists", "postComment", "recent", "remoteDevices", "remotePause",
    "remotePlay", "remoteResume", "remoteSeek", "remoteState", "remoteUse", "remoteVolume", "removeFromPlaylist",
    "renamePlaylist", "saveAlbum", "savePlaylist", "savedAlbums", "search", "show", "shows", "signIn", "signOut",
    "stationNext", "stations", "stream", "subscribeShow", "suggest", "played"};

// A plug-in whose every export records its argument object and answers
// what the test told it to (null until told).
std::string echoScript() {
  // lastArgs tells three cases apart: never called, called with undefined, and called with an
  // object, which is kept as JSON text in the key order it arrived in.
  std::string s = R"(
    const seen = {}, answers = {};
    export function lastArgs(a) { return seen[a.name] === undefined ? "not called" : seen[a.name]; }
    export function answer(a) { answers[a.name] = a.value; }
    const record = (name) => (a) => {
      seen[name] = a === undefined ? "no argument" : JSON.stringify(a);
      return answers[name] === undefined ? null : answers[name];
    };
  )";
  // For home this appends: export const home = record("home");
  for (const char* name : kExports) s += std::string("export const ") + name + " = record(\"" + name + "\");\n";
  return s;
}

class SourceOps : public testing::PluginFolder {
 protected:
  void SetUp() override {
    PluginFolder::SetUp();
    // The header rule covers audio from cdn.music.org only; StreamHeadersAndAddresses depends on
    // that host and on both header values.
    auto loaded = Plugin::Load(make("p", R"({"id":"echo","permissions":{"network":["*.music.org"]},
        "requestHeaders":[{"hosts":["cdn.music.org"],"kinds":["audio"],"headers":{"Referer":"rule","X-Rule":"yes"}}]})",
                                    echoScript()),
                               data);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Message();
    p = *loaded;
  }
  // The script returns a string that itself holds JSON, so callJSON delivers it quoted and
  // escaped, and Unmarshal removes that outer layer. A recorded {"id":"al"} comes back as exactly
  // that text.
  std::string lastArgs(const std::string& name) {
    auto r = p->callJSON(5s, "lastArgs", R"({"name":")" + name + "\"}");
    EXPECT_TRUE(r.ok());
    std::string text;
    EXPECT_FALSE(json::Unmarshal(*r, text));
    return text;
  }
  // The value is spliced in unquoted, so it must be valid JSON, and a string needs its own quotes.
  // It stays in force for later calls of that export until replaced.
  void answer(const std::string& name, const std::string& valueJson) {
    ASSERT_TRUE(p->callJSON(5s, "answer", R"({"name":")" + name + R"(","value":)" + valueJson + "}").ok());
  }
  std::shared_ptr<Plugin> p;
};

TEST_F(SourceOps, ArgumentObjects) {
  // Going through the base reference tests the interface that callers of a music source use. The
  // results are dropped because only the recorded arguments matter here.
  music::Source& s = *p;
  music::Track track;
  track.ID = "t9";
  (void)s.Account();
  (void)s.AddToPlaylist("p", {"a", "b"});
  (void)s.Album("al");
  (void)s.Artist("ar");
  (void)s.Browse("pg");
  (void)s.Comments("t", 5);
  (void)s.CreatePlaylist("n");
  (void)s.DeletePlaylist("p");
  (void)s.FollowArtist("ar", true);
  (void)s.Home();
  (void)s.IsLiked({"a"});
  (void)s.Like("t", false);
  (void)s.LikeComment("t", "c", true);
  (void)s.LikeEpisode("e", true);
  (void)s.Liked(20);
  (void)s.Lyrics("t");
  (void)s.MovePlaylistTrack("p", 1, 3);
  (void)s.Playlist("p");
  (void)s.Playlists();
  (void)s.PostComment("t", "hi <b>");
  (void)s.Recent();
  (void)s.RemoteDevices();
  (void)s.RemotePause();
  (void)s.RemotePlay({"a", "b"}, 1, 1500ms);
  (void)s.RemoteResume();
  (void)s.RemoteSeek(2500ms);
  (void)s.RemoteState();
  (void)s.RemoteUse("d");
  (void)s.RemoteVolume(40);
  (void)s.RemoveFromPlaylist("p", {"a"});
  (void)s.RenamePlaylist("p", "n");
  (void)s.SaveAlbum("al", true);
  (void)s.SavePlaylist("p", false);
  (void)s.SavedAlbums(0);
  (void)s.Search("q", "track", 0);
  (void)s.Show("s", 10);
  (void)s.Shows();
  (void)s.SignIn();
  (void)s.SignOut();
  (void)s.StationNext("st");
  (void)s.Stations();
  (void)s.Stream("t", "high");
  (void)s.SubscribeShow("s", true);
  (void)s.Suggest("q");
  // Takes a whole track, but only its id reaches the script.
  p->Played(track);
  // Keys stand in alphabetical order because the texts are compared exactly. Durations arrive as
  // plain milliseconds, so 1500ms becomes 1500, and operations without parameters pass no argument
  // at all rather than an empty object.
  const std::map<std::string, std::string> want = {
      {"account", "no argument"},
      {"addToPlaylist", R"({"id":"p","trackIds":["a","b"]})"},
      {"album", R"({"id":"al"})"},
      {"artist", R"({"id":"ar"})"},
      {"browse", R"({"page":"pg"})"},
      {"comments", R"({"offset":5,"trackId":"t"})"},
      {"createPlaylist", R"({"name":"n"})"},
      {"deletePlaylist", R"({"id":"p"})"},
      {"followArtist", R"({"id":"ar","on":true})"},
      {"home", "no argument"},
      {"isLiked", R"({"ids":["a"]})"},
      {"like", R"({"id":"t","on":false})"},
      {"likeComment", R"({"commentId":"c","on":true,"trackId":"t"})"},
      {"likeEpisode", R"({"id":"e","on":true})"},
      {"liked", R"({"offset":20})"},
      {"lyrics", R"({"id":"t"})"},
      {"movePlaylistTrack", R"({"from":1,"id":"p","to":3})"},
      {"playlist", R"({"id":"p"})"},
      {"playlists", "no argument"},
      {"postComment", R"({"text":"hi <b>","trackId":"t"})"},
      {"recent", "no argument"},
      {"remoteDevices", "no argument"},
      {"remotePause", "no argument"},
      {"remotePlay", R"({"ids":["a","b"],"position":1500,"start":1})"},
      {"remoteResume", "no argument"},
      {"remoteSeek", R"({"position":2500})"},
      {"remoteState", "no argument"},
      {"remoteUse", R"({"deviceId":"d"})"},
      {"remoteVolume", R"({"percent":40})"},
      {"removeFromPlaylist", R"({"id":"p","trackIds":["a"]})"},
      {"renamePlaylist", R"({"id":"p","name":"n"})"},
      {"saveAlbum", R"({"id":"al","on":true})"},
      {"savePlaylist", R"({"id":"p","on":false})"},
      {"savedAlbums", R"({"offset":0})"},
      {"search", R"({"kind":"track","offset":0,"query":"q"})"},
      {"show", R"({"id":"s","offset":10})"},
      {"shows", "no argument"},
      {"signIn", "no argument"},
      {"signOut", "no argument"},
      {"stationNext", R"({"id":"st"})"},
      {"stations", "no argument"},
      {"stream", R"({"id":"t","quality":"high"})"},
      {"subscribeShow", R"({"id":"s","on":true})"},
      {"suggest", R"({"query":"q"})"},
      {"played", R"({"id":"t9"})"},
  };
  // The map folds repeated names together, so a missing or doubled row shows up as a different
  // size.
  ASSERT_EQ(want.size(), std::size(kExports));
  for (const auto& [name, args] : want) EXPECT_EQ(lastArgs(name), args) << name;
  // The script exports every operation, so each capability must be reported as present.
  for (std::string_view cap : music::kCapabilities) EXPECT_TRUE(p->Can(cap)) << cap;
  EXPECT_FALSE(p->Can("nothing"));
}

TEST_F(SourceOps, NullAnswers) {
  // Nothing has been stored yet, so the script answers null. What that turns into depends on the
  // operation: no value for Account and RemoteState, a default account for SignIn and an empty
  // list for Playlists. None of them is an error.
  auto account = p->Account();
  ASSERT_TRUE(account.ok());
  EXPECT_FALSE(account->has_value());
  auto signedIn = p->SignIn();
  ASSERT_TRUE(signedIn.ok());
  EXPECT_EQ(*signedIn, music::Account{});
  auto playlists = p->Playlists();
  ASSERT_TRUE(playlists.ok());
  EXPECT_TRUE(playlists->empty());
  auto state = p->RemoteState();
  ASSERT_TRUE(state.ok());
  EXPECT_FALSE(state->has_value());
  answer("isLiked", R"({"a":true,"b":false})");
  auto liked = p->IsLiked({"a", "b", "c"});
  ASSERT_TRUE(liked.ok());
  // c was asked about but not answered, and it stays absent instead of being filled in as false.
  EXPECT_EQ(*liked, (std::map<std::string, bool>{{"a", true}, {"b", false}}));
  answer("account", R"({"id":"u1","name":"Me"})");
  account = p->Account();
  // Two layers are checked: the call succeeded, and it carried an account.
  ASSERT_TRUE(account.ok() && account->has_value());
  EXPECT_EQ((*account)->Name, "Me");
  answer("suggest", R"([1])");
  EXPECT_FALSE(p->Suggest("x").ok());  // an answer that does not fit
}

TEST_F(SourceOps, TracksAreStamped) {
  // A track's source is set to the plugin's own id, echo, whether the script named another one or
  // none. This must also reach tracks nested inside playlists, not just the top-level list.
  answer("search", R"({"tracks":[{"id":"1","source":"other"}],"albums":[{"id":"a"}],
      "playlists":[{"id":"p","tracks":[{"id":"2","source":"other"},{"id":"3"}]}]})");
  auto found = p->Search("q", "track", 0);
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Tracks[0].Source, "echo");
  EXPECT_EQ(found->Playlists[0].Tracks[0].Source, "echo");
  EXPECT_EQ(found->Playlists[0].Tracks[1].Source, "echo");
  EXPECT_EQ(found->Albums[0].ID, "a");
  // Here the tracks sit one level deeper, directly in a section and in a playlist within it.
  answer("home", R"({"sections":[{"tracks":[{"id":"1"}],"playlists":[{"tracks":[{"id":"2"}]}]}]})");
  auto home = p->Home();
  ASSERT_TRUE(home.ok());
  EXPECT_EQ(home->Sections[0].Tracks[0].Source, "echo");
  EXPECT_EQ(home->Sections[0].Playlists[0].Tracks[0].Source, "echo");
  answer("show", R"({"episodes":[{"id":"e","source":"x"}]})");
  EXPECT_EQ(p->Show("s", 0)->Episodes[0].Source, "echo");
  // The answer is a bare list with no page object around it, and its tracks are stamped as well.
  answer("stationNext", R"([{"id":"1"},{"id":"2","source":"x"}])");
  auto next = p->StationNext("st");
  ASSERT_EQ(next->size(), 2u);
  EXPECT_EQ((*next)[1].Source, "echo");
}

TEST_F(SourceOps, StreamHeadersAndAddresses) {
  // The script's own referer wins over the rule's Referer, since names are compared without regard
  // to case, and X-Rule is added from the rule. Host is dropped, and so is X-Bad, whose JSON
  // escapes decode to a real line break.
  answer("stream", R"({"url":"https://cdn.music.org/a.mp3","headers":{"referer":"own","Host":"evil.example","X-Bad":"a\r\nb"}})");
  auto s = p->Stream("t", "high");
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_EQ(s->Headers, (std::map<std::string, std::string>{{"X-Rule", "yes"}, {"referer", "own"}}));
  // This host is outside the rule, so no header is added.
  answer("stream", R"({"url":"https://other.example/a.mp3"})");
  s = p->Stream("t", "high");
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(s->Headers.empty());
  // The ftp address uses the same host as the accepted one, so it is the scheme that gets it
  // refused. A local path and an empty address end in the same error.
  for (const char* url : {"file:///etc/passwd", "/etc/passwd", "", "ftp://cdn.music.org/a"}) {
    answer("stream", std::string(R"({"url":")") + url + "\"}");
    s = p->Stream("t", "high");
    ASSERT_FALSE(s.ok()) << url;
    EXPECT_TRUE(Is(s.error(), music::ErrUnavailable)) << url;
  }
}

TEST_F(SourceOps, LocalImagesAreDropped) {
  // Only the image address is blanked; the page and its tracks still come through. The upper-case
  // FILE shows that the scheme is matched without regard to case.
  answer("album", R"({"album":{"id":"a","imageUrl":"file:///etc/passwd"},
      "tracks":[{"id":"1","album":{"imageUrl":"FILE:///home/me/x.jpg"}},{"id":"2","album":{"imageUrl":"https://i.music.org/x.jpg"}}]})");
  auto page = p->Album("a");
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->Album.ImageURL, "");
  EXPECT_EQ(page->Tracks[0].Album.ImageURL, "");
  EXPECT_EQ(page->Tracks[1].Album.ImageURL, "https://i.music.org/x.jpg");
  // A bare path with no scheme is dropped too, while the comment itself is kept.
  answer("comments", R"({"comments":[{"id":"c","avatarUrl":"/etc/shadow"}]})");
  auto comments = p->Comments("t", 0);
  ASSERT_TRUE(comments.ok()) << comments.error().Message();
  EXPECT_EQ(comments->Comments[0].AvatarURL, "");
  EXPECT_EQ(comments->Comments[0].ID, "c");
}

TEST_F(SourceOps, PlayedAndMissingExports) {
  auto bare = Plugin::Load(make("bare", R"({"id":"bare"})", "export function search() { return null; }"), data);
  ASSERT_TRUE(bare.ok());
  std::string logged;
  // The sink holds a reference to a local string, so it has to be removed before the test ends.
  log::SetSinkForTest([&](std::string_view line) { logged += line; });
  music::Track t;
  (*bare)->Played(t);
  // Neither call finds its export here: Home reports that as an error, while Played returns
  // nothing and must not log it either.
  EXPECT_TRUE(Is((*bare)->Home().error(), music::ErrUnsupported));
  EXPECT_FALSE(std::filesystem::exists(data / "bare"));  // nothing started
  // Played has no result to carry a failure, so the log is the only place it shows. The sink is
  // removed right after the call, so the line must be written before Played returns.
  auto failing = Plugin::Load(make("f", R"({"id":"f"})", "export function played() { throw new Error('nope'); }"), data);
  (*failing)->Played(t);
  log::SetSinkForTest(nullptr);
  EXPECT_EQ(logged.find("plugin bare"), std::string::npos);
  EXPECT_NE(logged.find("plugin f: played: nope"), std::string::npos) << logged;
}

}  // namespace
}  // namespace vozo::plugin

/*
 * Checks the way of a song from a plug-in source to a file the user picks, and how the song cache
 * is measured, limited and emptied. The fixture tests write their plug-ins before start(), which
 * is when the app is there to use. A download then runs in the background: it asks askSavePath for
 * a place, fetches the stream and reports through toasts, so the tests wait with until() for a
 * toast or a file before they compare. askSavePath is a global that savePathAnswer swaps for one
 * test; the last test runs the real one.
 */
#include <QPointer>
#include <QSignalSpy>

#include <sys/stat.h>

#include <future>
#include <thread>

#include "app_fixture.h"
#include "app/core/song_cache_use.h"
#include "app/core/downloads.h"
#include "app/core/shell.h"
#include "player/player.h"
#include "player/song_cache.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {

namespace {

// The source is the plug-in id that Downloads::tunes writes; a test of another source overwrites
// it.
music::Track track(std::string name, std::vector<std::string> artists = {}) {
  music::Track t;
  t.ID = "t1";
  t.Source = "tunes";
  t.Name = std::move(name);
  for (std::string& a : artists) {
    music::Artist artist;
    artist.Name = std::move(a);
    t.Artists.push_back(std::move(artist));
  }
  return t;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// Puts a test's answer in place of the save dialog while it lives.
struct savePathAnswer {
  // The old function is kept before the new one takes its place, and comes back even when an
  // ASSERT leaves the test early. The answers capture the test's locals by reference, so those are
  // declared first.
  explicit savePathAnswer(std::function<Result<fs::path>(App&, const std::string&)> f) : was(askSavePath) {
    askSavePath = std::move(f);
  }
  ~savePathAnswer() { askSavePath = was; }
  std::function<Result<fs::path>(App&, const std::string&)> was;
};

}  // namespace

TEST(SongFileName, NamesTheFileAfterArtistsAndName) {
  struct nameCase {
    const char* name;
    music::Track t;
    std::string type;
    std::string want;
  };
  const std::string han300 = repeat("汉", 300);
  // The name is cleaned and trimmed first, and "Song" stands in when nothing is left. A forbidden
  // character becomes one underscore, tab and 0x7f included. The long name is cut by bytes but
  // between characters: 66 of 3 bytes make 198, and one more would make 201. The type is
  // lowercased, and one that is not known gives "audio", so a path in it cannot reach the file
  // name.
  const std::vector<nameCase> cases = {
      {"name alone", track("Blue"), "mp3", "Blue.mp3"},
      {"artists first", track("Blue", {"Ann", "Bo"}), "flac", "Ann, Bo - Blue.flac"},
      {"three dots and no artists", track("..."), "mp3", "Song.mp3"},
      {"characters a file name cannot hold", track("AC/DC: Live"), "m4a", "AC_DC_ Live.m4a"},
      {"all nine and controls", track("a\\b*c?d\"e<f>g|h\ti\x7fj"), "ogg", "a_b_c_d_e_f_g_h_i_j.ogg"},
      {"dots and spaces trimmed", track(" . Live. . "), "wav", "Live.wav"},
      {"cut on a character boundary", track(han300), "aac", repeat("汉", 66) + ".aac"},
      {"type in capitals", track("Blue"), "MP3", "Blue.mp3"},
      {"a type that climbs out", track("Blue"), "../../x", "Blue.audio"},
      {"a type that names a folder", track("Blue"), "mp3/evil", "Blue.audio"},
      {"an empty type", track("Blue"), "", "Blue.audio"},
      {"a known type the cache does not keep", track("Blue"), "opus", "Blue.opus"},
  };
  for (const nameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(songFileName(c.t, c.type), c.want);
  }
  EXPECT_EQ(songFileName(track(han300), "mp3").size(), 198u + 4u);
}

TEST(CacheUsage, MegabytesBelowAGigabyteThenGigabytes) {
  struct usageCase {
    int64_t bytes;
    std::string want;
  };
  // A negative size means not measured yet. Megabytes are rounded down, so one byte short of a
  // gigabyte reads 1023 MB and not 1024.
  const std::vector<usageCase> cases = {
      {-1, "Measuring the space used…"},
      {0, "0 MB used"},
      {1'048'575, "0 MB used"},
      {1'048'576, "1 MB used"},
      {1'073'741'823, "1023 MB used"},
      {1'073'741'824, "1.0 GB used"},
      {1'610'612'736, "1.5 GB used"},
  };
  for (const usageCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(cacheUsageText(c.bytes), c.want);
  }
  // Without a folder there is no cache, and the caller gets null.
  EXPECT_EQ(newSongCache({}, 100), nullptr);
}

class Downloads : public AppFixture {
 protected:
  // The plug-ins' runtimes stop as at a real quit, while the script
  // engine is still there.
  void TearDown() override {
    if (app) app->willQuit();
    AppFixture::TearDown();
  }
  fs::path cacheDir() { return root / "cache" / "songs"; }
  void song(const std::string& name, int64_t bytes, std::chrono::seconds age) {
    // The file is written before its time is set back, since writing would make it new again. The
    // limit test relies on these ages to tell which song goes first.
    write(cacheDir() / name, std::string(static_cast<size_t>(bytes), 's'));
    fs::last_write_time(cacheDir() / name, fs::file_time_type::clock::now() - age);
  }
  // A plug-in source "tunes" whose songs stream from `url`.
  void tunes(const std::string& url, const std::string& playback = "stream") {
    write(data / "plugins" / "tunes" / "plugin.json",
          R"({"id":"tunes","name":"Tunes","playback":")" + playback + R"("})");
    // The url goes into the script as it is, so it must hold no quotes or backslashes. The type is
    // in capitals, yet the saved songs end in ".mp3".
    write(data / "plugins" / "tunes" / "index.js",
          "export function stream(a) { return { url: \"" + url + "\", type: \"MP3\" }; }\n");
  }
  // Every toast shown from now on, in order.
  void watchToasts() {
    // Needs the shell, so it comes after start(). Calling it twice would list toasts twice and
    // upset the counts the tests wait for.
    QObject::connect(app->shell(), &Shell::toastChanged, [this] { toasts.push_back(app->shell()->toast()); });
  }
  std::vector<std::string> toasts;
};

TEST_F(Downloads, CacheControlsMeasureLimitAndClear) {
  song("a-high.mp3", 2 << 20, std::chrono::seconds(300));
  song("b-high.flac", 3 << 20, std::chrono::seconds(100));
  song("b-high.json", 1 << 20, std::chrono::seconds(100));  // descriptions are not counted
  start();
  EXPECT_EQ(app->songCache()->usage(), "Measuring the space used…");

  app->songCache()->measure();
  ASSERT_TRUE(until([&] { return app->songCache()->used() == 5 << 20; }));
  EXPECT_EQ(app->songCache()->usage(), "5 MB used");

  // A lower limit evicts the oldest song and measures again.
  app->editSettings().cacheMB = 4;
  app->songCache()->applyLimit();
  // Dropping the 2 MB song, 300 s old, brings 5 MB down to 3, under the limit of 4, so the newer
  // song stays.
  ASSERT_TRUE(until([&] { return app->songCache()->used() == 3 << 20; }));
  EXPECT_FALSE(fs::exists(cacheDir() / "a-high.mp3"));

  // Clearing shows nothing used at once, then what the folder holds after.
  app->songCache()->clear();
  EXPECT_EQ(app->songCache()->usage(), "0 MB used");
  // The text says 0 before the files are gone. Waiting here keeps the clearing from taking the
  // song written next.
  ASSERT_TRUE(until([&] { return !fs::exists(cacheDir() / "b-high.flac"); }));
  // A song played since is measured again.
  song("c-high.mp3", 1 << 20, std::chrono::seconds(0));
  app->songCache()->measure();
  ASSERT_TRUE(until([&] { return app->songCache()->used() == 1 << 20; }));
  EXPECT_EQ(app->songCache()->usage(), "1 MB used");
}

TEST_F(Downloads, OnlyStreamingSourcesOfferDownloads) {
  testkit::LoopbackServer server;
  tunes(server.Url("/song"));
  plugin("far", "far", "export function stream(a) { return null; }");
  // Written after plugin() so that this manifest is the one start() finds. The script does export
  // stream, so it is the "remote" playback that rules the download out.
  write(data / "plugins" / "far" / "plugin.json", R"({"id":"far","name":"Far","playback":"remote"})");
  plugin("mute", "mute");
  start();

  music::Track local = track("Blue");
  local.Source = "local";
  music::Track gone = track("Blue");
  gone.Unavailable = true;
  music::Track far = track("Blue");
  far.Source = "far";
  music::Track mute = track("Blue");
  mute.Source = "mute";
  EXPECT_FALSE(canDownload(*app, local));
  EXPECT_TRUE(canDownload(*app, track("Blue")));
  EXPECT_FALSE(canDownload(*app, gone));
  EXPECT_FALSE(canDownload(*app, far));
  EXPECT_FALSE(canDownload(*app, mute));
  // A track of a source that is not enabled goes by the current one: local.
  music::Track stray = track("Blue");
  stray.Source = "nowhere";
  EXPECT_FALSE(canDownload(*app, stray));
}

TEST_F(Downloads, ASongIsSavedUnderTheChosenName) {
  testkit::LoopbackServer server;
  server.Serve("/song", "ID3 the song's bytes");
  tunes(server.Url("/song"));
  const fs::path downloads = root / "downloads";
  fs::create_directories(downloads);
  std::string asked;
  savePathAnswer answer([&](App&, const std::string& name) -> Result<fs::path> {
    asked = name;
    return downloads / name;
  });
  start();
  watchToasts();

  download(*app, track("Blue", {"Ann"}));
  ASSERT_TRUE(until([&] { return toasts.size() == 2; }));
  EXPECT_EQ(asked, "Ann - Blue.mp3");
  EXPECT_EQ(toasts, (std::vector<std::string>{"Downloading…", "Downloaded Blue"}));
  EXPECT_EQ(read(downloads / "Ann - Blue.mp3"), "ID3 the song's bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 1);
}

TEST_F(Downloads, AForbiddenStreamLeavesNoFileAndSaysSo) {
  testkit::LoopbackServer server;
  server.Fail("/song", 403, "go away");
  tunes(server.Url("/song"));
  const fs::path downloads = root / "downloads";
  fs::create_directories(downloads);
  // An older file under the same name shows that a failed download does not touch its target.
  write(downloads / "Blue.mp3", "an older download");
  savePathAnswer answer([&](App&, const std::string& name) -> Result<fs::path> { return downloads / name; });
  captureLog();
  start();
  watchToasts();

  download(*app, track("Blue"));
  ASSERT_TRUE(until([&] { return toasts.size() == 2; }));
  EXPECT_EQ(toasts, (std::vector<std::string>{"Downloading…", "Couldn't download this song"}));
  // The toast stays general; the source and the HTTP status go to the log.
  EXPECT_NE(log().find("source tunes: Couldn't download this song: "), std::string::npos) << log();
  EXPECT_NE(log().find("403"), std::string::npos) << log();
  // The file already there is kept as it was, and no part file is left.
  EXPECT_EQ(read(downloads / "Blue.mp3"), "an older download");
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 1);
}

TEST_F(Downloads, ACancelledDialogShowsNothing) {
  testkit::LoopbackServer server;
  server.Serve("/song", "bytes");
  tunes(server.Url("/song"));
  // Atomic because the answer is given on the download's own task while the test polls it.
  std::atomic<int> asked = 0;
  savePathAnswer answer([&](App&, const std::string&) -> Result<fs::path> {
    ++asked;
    // An empty path in a good result means cancelled, which is not an error and so shows no toast.
    return fs::path();
  });
  start();
  watchToasts();

  download(*app, track("Blue"));
  ASSERT_TRUE(until([&] { return asked == 1; }));
  // Nothing signals that no toast will come, so the test gives a late one time to show.
  QTest::qWait(100);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(server.Hits("/song"), 0);
}

TEST_F(Downloads, TheSaveDialogProposesTheDownloadsFolder) {
  write(root / "downloads" / "Earlier.mp3", "bytes");
  start();
  std::promise<Result<fs::path>> answered;
  std::future<Result<fs::path>> answer = answered.get_future();
  // askSavePath blocks until the dialog is answered, so it needs a thread of its own while this
  // one runs the event loop that shows the dialog.
  std::thread asking([&] { answered.set_value(askSavePath(*app, "Ann - Blue.mp3")); });
  // However the test ends, a dialog that goes away answers the waiting task.
  struct joiner {
    std::thread& t;
    QQuickWindow* win;
    std::vector<QPointer<QObject>> dialogs() const {
      std::vector<QPointer<QObject>> out;
      for (QObject* o : win->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
        // The dialog is known by having both properties, whatever its class.
        if (o->property("fileMode").isValid() && o->property("selectedFile").isValid()) out.emplace_back(o);
      }
      return out;
    }
    ~joiner() {
      // The dialog goes before the join: the thread waits for its answer, and joining first could
      // hang. The join must happen too, since destroying a running std::thread ends the program.
      for (QPointer<QObject>& o : dialogs()) delete o.data();
      t.join();
    }
  } join{asking, app->win()};
  QPointer<QObject> dialog;
  ASSERT_TRUE(until([&] {
    if (auto open = join.dialogs(); !open.empty()) dialog = open.front();
    return !dialog.isNull();
  }));
  EXPECT_EQ(dialog->property("title").toString().toStdString(), "Download");
  EXPECT_EQ(dialog->property("acceptLabel").toString().toStdString(), "Download");
  EXPECT_EQ(dialog->property("selectedFile").toUrl().toLocalFile().toStdString(),
            (root / "downloads" / "Ann - Blue.mp3").string());
  QTest::qWait(300);
  fs::create_directories(fs::path(VOZO_SHOTS_DIR) / "app");
  app->win()->grabWindow().save(QString::fromStdString(std::string(VOZO_SHOTS_DIR) + "/app/save-dialog.png"));

  // Cancelling gives no path, and the waiting task goes on.
  QMetaObject::invokeMethod(dialog, "reject");
  // Polling with no wait keeps the event loop turning. A plain get() would block the thread the
  // dialog needs to give its answer.
  ASSERT_TRUE(until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  Result<fs::path> got = answer.get();
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE(got->empty());
}

}  // namespace vozo::app::testing

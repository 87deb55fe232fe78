/*
 * Checks how settings and the playing session go to disk and come back: defaults, lenient reading,
 * damaged files set aside, and saves that are delayed, ordered or skipped. The settings tests
 * mostly call loadSettings, save and saveWith directly on a file in the fixture's data folder. The
 * session tests write a session.json first, then call ready(), wait for the restore and change the
 * player. Their delayed saves go into a list of timers driven by a fake clock, so thirty seconds
 * pass without waiting. Many tests delete the file before acting, which makes any new write
 * visible.
 */
#include <QTest>

#include <chrono>

#include <sys/stat.h>

#include "app_fixture.h"
#include "app/core/session.h"
#include "app/core/settings.h"
#include "app/kit/kit.h"
#include "local/local.h"
#include "player/player.h"
#include "player/fakes.h"
#include "music/json.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;

TEST_F(AppFixture, AFirstRunWritesTheDefaultsIndented) {
  start();
  app->quit();
  const std::string text = read(data / "settings.json");
  // The comparison is byte for byte, so key order, the two-space indent and the missing final
  // newline all count. Settings such as source and disabledPlugins are left out while they hold
  // their defaults.
  EXPECT_EQ(text,
            "{\n"
            "  \"language\": \"system\",\n"
            "  \"captions\": false,\n"
            "  \"notch\": false,\n"
            "  \"notchActivity\": true,\n"
            "  \"notchVirtual\": false,\n"
            "  \"notchGreeted\": false,\n"
            "  \"quality\": \"high\",\n"
            "  \"appearance\": \"system\",\n"
            "  \"growFromCover\": false,\n"
            "  \"smoke\": false,\n"
            "  \"lyricsStage\": false,\n"
            "  \"volume\": 0.8,\n"
            "  \"normalize\": true,\n"
            "  \"hotComments\": false,\n"
            "  \"fog\": false,\n"
            "  \"appIcon\": \"dock-and-menubar\",\n"
            "  \"cacheMB\": 2048\n"
            "}");
  struct stat st{};
  ASSERT_EQ(::stat((data / "settings.json").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AppFixture, SettingsAreReadWhateverTheCaseOfTheirKeys) {
  struct readCase {
    const char* file;
    std::function<void(const settings&)> check;
  };
  // Besides key case, the cases cover clamping (5 becomes 1.0 and -2 becomes 0.0) and an unknown
  // key, "extra", which does not stop the rest from loading.
  const std::vector<readCase> cases = {
      {R"({"Volume":0.25})", [](const settings& s) { EXPECT_EQ(s.volume, 0.25); }},
      {R"({"volume":5})", [](const settings& s) { EXPECT_EQ(s.volume, 1.0); }},
      {R"({"volume":-2})", [](const settings& s) { EXPECT_EQ(s.volume, 0.0); }},
      {R"({"DISABLEDPLUGINS":["a"],"source":"b","extra":1})", [](const settings& s) {
         EXPECT_EQ(s.disabledPlugins, std::vector<std::string>{"a"});
         EXPECT_EQ(s.source, "b");
       }},
      {R"({"pluginsChecked":"2026-03-04T05:06:07.5+02:00","pluginUpdates":{"x":"1.2.0"}})", [](const settings& s) {
         // Flooring drops the half second, and the +02:00 offset is taken off: 05:06:07.5 there is
         // 03:06:07 UTC, which is 1772593567.
         EXPECT_EQ(std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(s.pluginsChecked.at)),
                   1772593567);
         EXPECT_EQ(s.pluginUpdates.at("x"), "1.2.0");
         // Written back in the same form, and read back to the same time.
         const settings again = [&] {
           settings t;
           // Unmarshal returns an error value, so false means that it succeeded.
           EXPECT_FALSE(json::Unmarshal(json::Marshal(s), t));
           return t;
         }();
         EXPECT_EQ(again.pluginsChecked, s.pluginsChecked);
       }},
  };
  for (const readCase& c : cases) {
    SCOPED_TRACE(c.file);
    write(data / "settings.json", c.file);
    c.check(loadSettings(data / "settings.json"));
  }
}

TEST_F(AppFixture, AppearanceDarkWithACapitalCountsAsSystem) {
  write(data / "settings.json", R"({"appearance":"Dark"})");
  start();
  // The system may be light or dark where the test runs, so its answer is recorded first and
  // compared with at the end.
  const bool systemDark = app->dark();
  app->editSettings().appearance = "dark";
  app->applyAppearance();
  EXPECT_TRUE(app->dark());
  EXPECT_TRUE(kit::Kit::instance()->dark()) << "the views' palette follows";
  app->editSettings().appearance = "light";
  app->applyAppearance();
  EXPECT_FALSE(app->dark());
  EXPECT_FALSE(kit::Kit::instance()->dark());
  // Keys are matched in any case but this value is not: "Dark" is not "dark", so the look goes
  // back to the system's.
  app->editSettings().appearance = "Dark";
  app->applyAppearance();
  EXPECT_EQ(app->dark(), systemDark);
}

TEST_F(AppFixture, ADamagedSettingsFileIsKeptAsideAndTheDefaultsUsed) {
  // The second is kept beside the first, never over it.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"volume":"loud","source":"x"})", "settings.json.bad"},
      {"{\"volume\": 0.3,", "settings.json.bad.2"},
  };
  // The first text is valid JSON with a wrong type, the second is cut short. Both are rejected
  // whole: the readable source "x" is not kept either. The file is moved rather than copied, so
  // settings.json is gone afterwards.
  for (const auto& [bad, aside] : cases) {
    SCOPED_TRACE(bad);
    captureLog();
    write(data / "settings.json", bad);
    const settings s = loadSettings(data / "settings.json");
    EXPECT_EQ(s.volume, 0.8);
    EXPECT_EQ(s.source, "");
    EXPECT_EQ(read(data / aside), bad);
    EXPECT_FALSE(fs::exists(data / "settings.json"));
    EXPECT_NE(log().find(aside), std::string::npos);
  }
  // Read again after both rounds, since the second damaged file could have replaced the first
  // one's copy.
  EXPECT_EQ(read(data / "settings.json.bad"), cases[0].first);
}

TEST_F(AppFixture, ASettingsWriteAskedEarlierNeverLandsOverALaterOne) {
  const fs::path file = data / "settings.json";
  settings s = loadSettings(file);
  std::vector<std::function<void()>> held;
  s.source = "early";
  // saveWith hands its write to the given runner. This runner just holds it, standing in for a
  // slow worker.
  s.saveWith([&](std::function<void()> write) { held.push_back(std::move(write)); });
  s.source = "late";
  ASSERT_FALSE(s.save());
  // The worker's write reaches the disk after the later one.
  ASSERT_EQ(held.size(), 1u);
  // Running the held write now must leave "late" in the file, although this write is the last to
  // run.
  held.front()();
  EXPECT_EQ(loadSettings(file).source, "late");
  s.source = "latest";
  // This runner writes at once, which shows that dropping the stale write does not block newer
  // ones.
  s.saveWith([](std::function<void()> write) { write(); });
  EXPECT_EQ(loadSettings(file).source, "latest");
}

TEST_F(AppFixture, NoUserDataFolderMeansNoSettingsWritten) {
  // With no file to belong to, the settings have an empty path, and save() returns no error
  // instead of failing.
  const settings s = loadSettings(std::nullopt);
  EXPECT_TRUE(s.path.empty());
  EXPECT_FALSE(s.save());
}

// A session over the local source, restored paused.
class SessionFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions());
    // Delayed work is kept with its due time on the fake clock instead of being run by a real
    // timer. This is set before ready(), so the delays asked for during the restore are caught
    // too.
    app->setRunLater([this](std::chrono::nanoseconds d, std::function<void()> f) {
      timers.push_back({now + std::chrono::duration_cast<std::chrono::milliseconds>(d), std::move(f)});
    });
  }
  // Moves the fake clock on, running the timers that fall due.
  void advance(std::chrono::milliseconds d) {
    // The clock jumps to its end before any timer runs, so a timer added by a callback counts its
    // delay from the new time. Due timers run in the order they were added, not by due time.
    now += d;
    for (bool ran = true; ran;) {
      ran = false;
      for (size_t i = 0; i < timers.size(); i++) {
        if (timers[i].first <= now) {
          // The function is moved out and its entry erased before the call, because the call may
          // add timers and so move the vector's storage. The scan then starts again from the front
          // for the same reason.
          auto f = std::move(timers[i].second);
          timers.erase(timers.begin() + static_cast<long>(i));
          f();
          ran = true;
          break;
        }
      }
    }
  }
  int writes() {
    // This counts changes of the file's modification time seen between calls, so two writes
    // between two calls count as one. While the file is missing the answer is 0, whatever was
    // counted before.
    if (!fs::exists(data / "session.json")) return 0;
    const auto t = fs::last_write_time(data / "session.json");
    if (t != lastTime) {
      lastTime = t;
      seen++;
    }
    return seen;
  }
  std::string session(const std::string& order) {
    // The order is pasted in as JSON text, so a test can pass a broken one such as "[0,0]". The
    // two songs last 1000 ms each, and playback is at the first entry of the order.
    return R"({"queue":[{"id":"a","source":"local","name":"A","album":{"id":"","name":""},"duration":1000},)"
           R"({"id":"b","source":"local","name":"B","album":{"id":"","name":""},"duration":1000}],"order":)" +
           order + R"(,"at":0,"shuffle":false,"repeat":0,"position":0})";
  }

  std::chrono::milliseconds now{0};
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  fs::file_time_type lastTime{};
  int seen = 0;
};

TEST_F(SessionFixture, ChangesWhilePausedGiveOneWriteThirtySecondsAfterTheFirst) {
  write(data / "session.json", session("[1,0]"));
  app->ready();
  ASSERT_TRUE(until([&] { return app->pl()->Current().has_value(); }));
  ASSERT_TRUE(until([&] { return app->pl()->Ready() && !app->pl()->Loading(); }));
  ASSERT_FALSE(app->pl()->Playing());
  // The restore's own save falls due first.
  advance(31s);
  ASSERT_TRUE(timers.empty());
  // With the restore's file gone, writes() starts from 0 and what is read later comes from the
  // save under test.
  fs::remove(data / "session.json");

  app->pl()->Seek(100ms);
  advance(5s);
  app->pl()->Seek(200ms);
  // The second seek joins the save already planned. Counted from the first seek, 5 + 24 = 29
  // seconds give no write and one more second gives it.
  EXPECT_EQ(timers.size(), 1u);
  advance(24s);
  EXPECT_EQ(writes(), 0);
  advance(1s);
  EXPECT_EQ(writes(), 1);
  EXPECT_TRUE(timers.empty());  // paused: no further save is planned
  const std::string saved = read(data / "session.json");
  // The state is taken when the timer fires, not when it was planned, so the later seek's 200 is
  // stored rather than 100.
  EXPECT_NE(saved.find("\"position\":200"), std::string::npos) << saved;

  // Unchanged since that write: nothing is written again.
  fs::remove(data / "session.json");
  // A direct save compares with what was last saved. It does not notice that the file is gone,
  // which is how the test sees that nothing was written.
  app->session().save();
  EXPECT_FALSE(fs::exists(data / "session.json"));
}

TEST_F(SessionFixture, AShuffleOrRepeatChangeAloneIsSaved) {
  struct toggleCase {
    const char* name;
    std::function<void(player::Player&)> act;
    const char* saved;
  };
  const std::vector<toggleCase> cases = {
      {"shuffle", [](player::Player& p) { p.ToggleShuffle(); }, "\"shuffle\":true"},
      {"repeat", [](player::Player& p) { p.CycleRepeat(); }, "\"repeat\":1"},
  };
  write(data / "session.json", session("[0,1]"));
  app->ready();
  ASSERT_TRUE(until([&] { return app->pl()->Ready() && !app->pl()->Loading(); }));
  advance(31s);
  ASSERT_TRUE(timers.empty());
  // The cases share one player, so shuffle is still on during the repeat case. Removing the file
  // each time ties the text found to that case's own write.
  for (const toggleCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data / "session.json");
    c.act(*app->pl());
    EXPECT_EQ(timers.size(), 1u);
    advance(30s);
    const std::string saved = read(data / "session.json");
    EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
  }
}

TEST_F(SessionFixture, AnUnchangedSessionIsNotRewritten) {
  write(data / "session.json", session("[0,1]"));
  app->ready();
  ASSERT_TRUE(until([&] { return app->pl()->Session().has_value(); }));
  const std::string before = read(data / "session.json");
  fs::remove(data / "session.json");
  app->session().save();
  // The bytes it would write are the ones read at start.
  if (json::Marshal(*app->pl()->Session()) == app->session().saved()) {
    EXPECT_FALSE(fs::exists(data / "session.json"));
  }
  // A real change has to bring the file back, with bytes that differ from those read at the start.
  app->pl()->ToggleShuffle();
  app->session().save();
  EXPECT_TRUE(fs::exists(data / "session.json"));
  EXPECT_NE(read(data / "session.json"), before);
}

TEST_F(SessionFixture, AnOrderThatIsNotAPermutationStartsEmpty) {
  // The order names song 0 twice and song 1 not at all.
  write(data / "session.json", session("[0,0]"));
  app->ready();
  // The saved text is filled once the restore has ended. Without this wait, the empty queue below
  // could just be one that was not loaded yet.
  ASSERT_TRUE(until([&] { return !app->session().saved().empty(); }));
  EXPECT_FALSE(app->pl()->Current().has_value());
  EXPECT_TRUE(app->pl()->Queue().empty());
}

// A named pipe, a folder or a huge file where a data file belongs: the start
// goes on without waiting, that file is set aside and the others still load.
TEST_F(SessionFixture, ADataFileThatIsNoFileToReadIsSetAsideAndTheOthersStillLoad) {
  enum class kind { pipe, folder, huge };
  const std::pair<kind, const char*> kinds[] = {{kind::pipe, "pipe"}, {kind::folder, "folder"}, {kind::huge, "huge"}};
  const char* const files[] = {"settings.json", "session.json", "local/library.json"};
  for (const char* file : files) {
    for (const auto& [k, kindName] : kinds) {
      SCOPED_TRACE(std::string(file) + " " + kindName);
      // Three files times three kinds give nine rounds in one test, so the fixture is taken down
      // and set up by hand between them. The timers are cleared as well, since they can hold
      // callbacks of the app before.
      TearDown();
      SetUp();
      timers.clear();
      write(data / "settings.json", R"({"volume":0.25})");
      write(data / "session.json", session("[0,1]"));
      write(data / "local/library.json", R"({"folders":["/music"]})");
      const fs::path p = data / file;
      // The good file has to go first: mkfifo fails on a path that exists, and a folder cannot be
      // made over a file.
      fs::remove(p);
      if (k == kind::pipe) {
        // Opening a pipe for plain reading blocks until a writer comes, so a start that simply
        // opened it would hang here.
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
      } else if (k == kind::folder) {
        // The inner folder shows later that the whole tree was moved, not replaced by an empty
        // folder.
        fs::create_directories(p / "inside");
      } else {
        // Sparse: past every data file's limit without using the disk.
        write(p, "{");
        fs::resize_file(p, uintmax_t{1} << 30);
      }
      app->ready();
      const fs::path aside = data / (std::string(file) + ".bad");
      // The session is read on a worker after the start.
      if (std::string_view(file) == "session.json") {
        ASSERT_TRUE(until([&] { return fs::exists(fs::symlink_status(aside)); }));
      }
      // The original path may be empty or hold a newly written regular file, but not the pipe or
      // folder.
      EXPECT_FALSE(fs::exists(p) && fs::status(p).type() != fs::file_type::regular);
      switch (k) {
        case kind::pipe: EXPECT_TRUE(fs::is_fifo(aside)); break;
        case kind::folder: EXPECT_TRUE(fs::is_directory(aside / "inside")); break;
        case kind::huge: EXPECT_EQ(fs::file_size(aside), uintmax_t{1} << 30); break;
      }
      const std::string name = file;
      // The file that was spoiled falls back to its default, 0.8 here, while the other two keep
      // what was written above.
      EXPECT_EQ(app->settings().volume, name == "settings.json" ? 0.8 : 0.25);
      EXPECT_EQ(app->sources()->local()->Folders(),
                name == "local/library.json" ? std::vector<std::string>{} : std::vector<std::string>{"/music"});
      if (name == "session.json") {
        EXPECT_TRUE(app->pl()->Queue().empty());
      } else {
        EXPECT_TRUE(until([&] { return app->pl()->Queue().size() == 2; }));
      }
    }
  }
}

TEST_F(SessionFixture, ADamagedSessionIsKeptAside) {
  // This is valid JSON, but the queue is a string where a list belongs.
  write(data / "session.json", R"({"queue":"nope"})");
  app->ready();
  EXPECT_TRUE(until([&] { return fs::exists(data / "session.json.bad"); }));
  EXPECT_FALSE(app->pl()->Current().has_value());
}

}  // namespace vozo::app::testing

namespace vozo::app::testing {

TEST_F(SessionFixture, ASavedStationIsAttachedAgain) {
  std::string text = session("[0,1]");
  text.insert(text.size() - 1, R"(,"radio":"local\u0000st1\u0000Morning")");
  write(data / "session.json", text);
  app->ready();
  ASSERT_TRUE(until([&] { return app->pl()->Current().has_value(); }));
  ASSERT_TRUE(until([&] { return app->pl()->Ready() && !app->pl()->Loading(); }));
  // The length is given because the text holds zero bytes: 5 + 1 + 3 + 1 + 7 = 17. Without it the
  // string would end after "local".
  EXPECT_EQ(app->pl()->Radio(), std::string("local\0st1\0Morning", 17));
}

}  // namespace vozo::app::testing

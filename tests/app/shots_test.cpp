#include <sys/stat.h>

#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/shots.h"

namespace vozo::app::testing {

namespace {

using namespace std::chrono_literals;

class Shots : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    shots = root / "shots";
    fs::create_directories(shots);
    write(data / "settings.json", "{\n  \"volume\": 0.5\n}\n");
  }
  void TearDown() override {
    screenshotHook = nullptr;
    AppFixture::TearDown();
  }
  // Starts the program with the hook over `shots`, songs that open as a
  // second of tone, and `recent` as the current source's recent list.
  void run(std::vector<music::Track> recent) {
    screenshotHook = shotsHook(shots.c_str(), {100ms, 100ms});
    app = std::make_unique<App>(toneOptions());
    app->ready();
    // The script reads the list on the UI thread after its first picture.
    app->sources()->current()->recent = std::move(recent);
    ASSERT_TRUE(until([&] { return app->quitting(); }, 20000));
  }
  std::vector<std::string> pictures() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shots)) {
      names.push_back(e.path().filename().string());
      EXPECT_EQ(read(e.path()).substr(0, 4), "\x89PNG") << names.back();
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0644u) << names.back();
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path shots;
};

}  // namespace

TEST_F(Shots, FourScenesWithARecentTrackAndTheSettingsLeftAlone) {
  music::Track t;
  t.ID = "t1";
  t.Source = "local";
  t.Name = "Blue";
  run({t});
  EXPECT_EQ(pictures(), (std::vector<std::string>{"1-home.png", "2-playing.png", "3-now-playing.png", "4-queue.png"}));
  EXPECT_TRUE(app->nowPlaying()->isOpen());
  EXPECT_EQ(app->nowPlaying()->pane(), 1);
  EXPECT_DOUBLE_EQ(app->volume(), 0.15);
  EXPECT_EQ(read(data / "settings.json"), "{\n  \"volume\": 0.5\n}\n");
  // The session is saved as usual.
  EXPECT_TRUE(fs::exists(data / "session.json"));
  // Kept for people to look at.
  const fs::path kept = fs::path(VOZO_SHOTS_DIR) / "app" / "screenshot-hook";
  fs::create_directories(kept);
  fs::copy(shots, kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

TEST_F(Shots, TwoScenesWithoutRecentTracks) {
  run({});
  EXPECT_EQ(pictures(), (std::vector<std::string>{"1-home.png", "2-playing.png"}));
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_EQ(read(data / "settings.json"), "{\n  \"volume\": 0.5\n}\n");
}

TEST(ShotsHook, OnlyAFolderInstallsIt) {
  EXPECT_FALSE(shotsHook(nullptr));
  EXPECT_FALSE(shotsHook(""));
  EXPECT_TRUE(shotsHook("/tmp/pictures"));
  // The pointer watch watches nothing and stops quietly.
  bool moved = false;
  std::function<void()> stop = watchPointer([&](double, double) { moved = true; });
  ASSERT_TRUE(stop);
  stop();
  EXPECT_FALSE(moved);
}

}  // namespace vozo::app::testing

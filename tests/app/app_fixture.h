// An application record over a scratch home: user-data and cache folders of
// its own, the null sound device, and plug-in folders made by the test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/captions.h"
#include "app/core/library.h"
#include "app/core/music_folders.h"
#include "app/core/router.h"
#include "app/views/views.h"
#include "local/local.h"
#include "music/hash.h"
#include "music/log.h"
#include "player/fakes.h"
#include "player/null_output.h"
#include "player/player.h"
#include "plugin/github.h"
#include "quick_view.h"

namespace vozo::app::testing {

namespace fs = std::filesystem;

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vozo-app-" + randomHex(6));
    data = root / "data";
    fs::create_directories(data);
    // A click that lands on an "Add folder" button while a view moves would
    // open the desktop's modal chooser and hang the run: answer as a user
    // who cancels.
    askFolder = [](const folderAsk&, const App&) { return std::string(); };
    // No test reaches the real GitHub: the daily update check of a plug-in
    // installed from there meets a closed local port unless the test serves
    // a fake of its own.
    plugin::SetGitHubApiForTest("http://127.0.0.1:9");
  }
  void TearDown() override {
    app.reset();
    askFolder = chooseFolder;
    log::SetSinkForTest(nullptr);
    fs::remove_all(root);
  }

  App::options options() {
    App::options o;
    o.views = registerViews;
    o.folders.data = data;
    o.folders.cache = root / "cache";
    o.folders.downloads = root / "downloads";
    o.audio = std::make_shared<player::nullAudio>();
    // No speech unless a test offers it: the machine's own would show the
    // captions pane and the Podcasts settings wherever an episode plays.
    o.tuneCaptions = [](Captions& c) { c.speech.Available = [] { return false; }; };
    return o;
  }
  // Options whose player opens every song as that many seconds of tone.
  App::options toneOptions(int64_t seconds = 1) {
    App::options o = options();
    o.tunePlayer = [seconds](player::Player& p) {
      p.opener = [seconds](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
        player::openedSong s;
        s.info.URL = "http://127.0.0.1/" + t.ID;
        s.s = std::make_shared<player::testing::toneStream>(8000, 8000 * seconds);
        return s;
      };
    };
    return o;
  }
  // Makes the record and runs the ready step.
  App& start() {
    app = std::make_unique<App>(options());
    app->ready();
    return *app;
  }

  // The record with tone songs and its main window shown, on a clock the
  // test moves.
  // With songs of `seconds` seconds: long ones when none may end while a
  // test pauses and resumes it.
  void startWindowed(int64_t seconds = 1) {
    app = std::make_unique<App>(toneOptions(seconds));
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    now = std::chrono::steady_clock::now();
    app->setClock([this] { return now; });
  }

  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A plug-in folder `name` declaring `id`, with a main script.
  void plugin(const std::string& name, const std::string& id, const std::string& script = "export const x = 1;") {
    write(data / "plugins" / name / "plugin.json", R"({"id":")" + id + R"(","name":"Plug-in )" + name + R"("})");
    write(data / "plugins" / name / "index.js", script);
  }

  // Keeps every log line from now on.
  void captureLog() {
    log::SetSinkForTest([this](std::string_view line) {
      std::lock_guard lock(logMu);
      logged += std::string(line) + "\n";
    });
  }
  std::string log() {
    std::lock_guard lock(logMu);
    return logged;
  }

  // Runs the event loop until pred holds. The limit only ends a test that
  // hangs: a loaded machine or a sanitizer build can take many seconds for
  // what is quick otherwise, and a passing wait returns as soon as it holds.
  static bool until(const std::function<bool()>& pred, int ms = 30000) { return QTest::qWaitFor(pred, ms); }

  // Adds `folder` to the local library, as a new user's first folder, and
  // waits until its scan lists at least `songs` songs.
  ::testing::AssertionResult scanLocal(const fs::path& folder, size_t songs) {
    if (app->sources()->local()->AddFolders({folder.string()})) return ::testing::AssertionFailure() << "the folder was refused";
    app->sources()->local()->Rescan();
    if (until([&] { return app->sources()->local()->TrackCount() >= songs; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the scan listed " << app->sources()->local()->TrackCount() << " of " << songs
                                         << " songs";
  }

  fs::path root, data;
  std::unique_ptr<App> app;
  QQuickWindow* win = nullptr;
  std::chrono::steady_clock::time_point now;

 private:
  std::mutex logMu;
  std::string logged;
};

}  // namespace vozo::app::testing

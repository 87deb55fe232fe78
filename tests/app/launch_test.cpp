// The built program under the test's display: a second launch hands over
// and ends, and a quit saves the settings.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/core/deep_link.h"
#include "music/hash.h"

namespace vozo::app::testing {

namespace fs = std::filesystem;

// Each test gets a home folder of its own and an environment pointing there, so instances started
// within one test share their data and those of other tests stay apart.
class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("vozo-launch-" + randomHex(6));
    fs::create_directories(home);
    env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    env.insert("XDG_CACHE_HOME", QString::fromStdString((home / "cache").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    env.insert("VOZO_REPORT_FIRST_FRAME", "1");
    // Keeps the child from being pointed at the session bus of the desktop that runs the tests.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
  }
  void TearDown() override {
    // The processes must have ended before the folder goes, or one could still be writing into it.
    // A QProcess local to a test is killed by its own destructor, which runs before this.
    for (QProcess* p : {&first, &second}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(3000);
      }
    }
    fs::remove_all(home);
  }
  void launch(QProcess& p, const QStringList& args) {
    // The process takes its environment here, so a test changes env before it calls launch.
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(VOZO_PROGRAM, args);
    ASSERT_TRUE(p.waitForStarted(5000));
  }
  // Waits until the program's error output holds `text`.
  static bool said(QProcess& p, QByteArray& seen, const QByteArray& text, int ms = 30000) {
    // Each read empties the process's buffer, so the pieces are gathered in `seen`, and a text
    // split over two reads is still found. The caller keeps `seen` between calls; a text that came
    // earlier therefore matches at once. Waiting runs the event loop, which lets the output
    // arrive.
    return QTest::qWaitFor([&] {
      seen += p.readAllStandardError();
      return seen.contains(text);
    }, ms);
  }

  fs::path home;
  QProcessEnvironment env;
  QProcess first, second;
};

TEST_F(Launch, ASecondLaunchHandsOverItsLinkAndEnds) {
  QByteArray firstErr;
  launch(first, {});
  // The first instance has to be up before the second starts, or there would be nobody to take the
  // link.
  ASSERT_TRUE(said(first, firstErr, "first frame")) << firstErr.toStdString();

  const std::string link = deepLinkScheme() + "://not-a-known-link";
  launch(second, {QString::fromStdString(link)});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // The link is one the program doesn't know, so its complaint in the first instance's output
  // proves that the link arrived there.
  EXPECT_TRUE(said(first, firstErr, QByteArray::fromStdString("unknown link: \"" + link + "\""))) << firstErr.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // An install link only fills in the form: nothing is fetched, nothing logged.
  QProcess third;
  third.setProcessEnvironment(env);
  third.start(VOZO_PROGRAM, {QString::fromStdString(deepLinkScheme() + "://install-plugin?repo=owner/name")});
  ASSERT_TRUE(third.waitForFinished(15000));
  EXPECT_EQ(third.exitCode(), 0);
  // Nothing announces that a text will not come, so this waits a fixed time before looking.
  QTest::qWait(500);
  firstErr += first.readAllStandardError();
  EXPECT_FALSE(firstErr.contains("owner/name")) << firstErr.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // A quit asked by the session saves the settings.
  first.terminate();
  // On Unix terminate sends SIGTERM, which the program has to catch to save and still end with
  // code 0.
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitCode(), 0);
  std::ifstream in(home / "data" / "vozo-music" / "settings.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The test wrote no settings file in this home, so the volume found here was put there by the
  // program.
  EXPECT_NE(text.find("\"volume\": 0.8"), std::string::npos) << text;
}

}  // namespace vozo::app::testing

namespace vozo::app::testing {

TEST_F(Launch, QvShotsTakesItsPicturesQuitsAndLeavesTheSettings) {
  const fs::path settings = home / "data" / "vozo-music" / "settings.json";
  fs::create_directories(settings.parent_path());
  // The file is compared as text at the end, so a save with the same volume but another layout
  // would show too. The volume differs from the 0.8 that a launch in an empty home saves.
  const std::string before = "{\n  \"volume\": 0.5\n}\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program starts.
  std::ofstream(settings) << before;
  const fs::path shots = home / "shots";
  fs::create_directories(shots);
  env.insert("QV_SHOTS", QString::fromStdString(shots.string()));

  launch(first, {});
  // No signal is sent here: the program has to quit by itself once its pictures are taken.
  ASSERT_TRUE(first.waitForFinished(60000)) << first.readAllStandardError().toStdString();
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  // No recent tracks in a new library: the home and playing scenes only.
  EXPECT_TRUE(fs::exists(shots / "1-home.png"));
  EXPECT_TRUE(fs::exists(shots / "2-playing.png"));
  EXPECT_FALSE(fs::exists(shots / "3-now-playing.png"));
  std::ifstream in(settings);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before);
}

}  // namespace vozo::app::testing

namespace vozo::app::testing {

// The program finds the speech engine's natives in the speech folder beside
// it, in the build tree and once installed.
TEST_F(Launch, FindsItsSpeechNativesBesideItBuiltAndInstalled) {
  // Without this variable from the surrounding environment, the child can't be led to another
  // folder by it.
  env.remove("SHERPA_ONNX_DIR");
  const fs::path build = VOZO_BUILD_DIR;
  QByteArray err;
  launch(first, {});
  EXPECT_TRUE(said(first, err, QByteArray::fromStdString("speech: available, libraries in " + (build / "speech").string())))
      << err.toStdString();
  // Both instances use the same home. With the first still running, the second would hand over and
  // end instead of reporting its own speech folder.
  first.kill();
  first.waitForFinished(5000);

  // The prefix lies in the test's home, so TearDown removes the installed copy as well.
  const fs::path prefix = home / "prefix";
  QProcess install;
  install.start(VOZO_CMAKE, {"--install", QString::fromStdString(build.string()), "--prefix",
                             QString::fromStdString(prefix.string())});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  for (const char* name : {"libsherpa-onnx-c-api.so", "libonnxruntime.so", "silero_vad.onnx"}) {
    EXPECT_TRUE(fs::exists(prefix / "bin" / "speech" / name)) << name;
  }
  QByteArray err2;
  second.setProcessEnvironment(env);
  // launch() starts the built program, so the installed one is started directly, with the same
  // environment.
  second.start(QString::fromStdString((prefix / "bin" / "vozo-music").string()), {});
  ASSERT_TRUE(second.waitForStarted(5000));
  EXPECT_TRUE(said(second, err2, QByteArray::fromStdString("speech: available, libraries in " +
                                                           (prefix / "bin" / "speech").string())))
      << err2.toStdString();
}

}  // namespace vozo::app::testing

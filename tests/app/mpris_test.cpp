#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include "core/mpris.h"
#include "player/player_fixture.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;
using player::testing::playerFixture;
using player::testing::tracks;

// A session bus of the test's own, as a desktop session has one.
class MprisBus : public playerFixture {
 protected:
  void SetUp() override {
    playerFixture::SetUp();
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is missing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "mpris-service"));
    client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "mpris-client"));
    ASSERT_TRUE(service->isConnected());
    mpris = std::make_shared<Mpris>(*service, root(), nullptr, nullptr);
    ASSERT_TRUE(mpris->registered());
    // The player, now over the bus service.
    p.reset();
    p = player::Player::New(ui.runner(), {audio, mpris});
    p->after = clock.afterHook();
    p->now = clock.clock();
    p->opener = [this](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
      player::openedSong s;
      s.info.URL = "http://127.0.0.1/" + t.ID;
      s.s = std::make_shared<player::testing::toneStream>(8000, toneFrames);
      return s;
    };
  }
  void TearDown() override {
    ui.close();
    p.reset();
    mpris.reset();
    service.reset();
    client.reset();
    QDBusConnection::disconnectFromBus("mpris-service");
    QDBusConnection::disconnectFromBus("mpris-client");
    daemon.kill();
    daemon.waitForFinished(3000);
    std::filesystem::remove_all(root());
  }
  std::filesystem::path root() { return std::filesystem::temp_directory_path() / ("vozo-mpris-" + std::to_string(::getpid())); }

  // Calls a method of the player interface, pumping both loops until it answers.
  QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(Mpris::kService, "/org/mpris/MediaPlayer2", interface, method);
    m.setArguments(args);
    QDBusPendingCall pending = client->asyncCall(m, 5000);
    EXPECT_TRUE(QTest::qWaitFor([&] {
      ui.pump();
      return pending.isFinished();
    }, 5000));
    return pending.reply();
  }
  QVariant property(const QString& name) {
    QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
  }

  QProcess daemon;
  std::unique_ptr<QDBusConnection> service, client;
  std::shared_ptr<Mpris> mpris;
};

TEST_F(MprisBus, PlayPauseTogglesThePlayerAndMetadataShowsTheTrack) {
  auto list = tracks(2);
  list[0].Name = "First Light";
  list[0].Artists = {music::Artist{"a", "The Band", "", false}};
  list[0].Album.Name = "Dawn";
  list[0].Duration = 1000;
  p->PlayQueue(list, 0);
  waitLoaded();
  ASSERT_TRUE(p->Playing());

  const QVariantMap meta = qdbus_cast<QVariantMap>(property("Metadata"));
  EXPECT_EQ(meta.value("xesam:title").toString(), "First Light");
  EXPECT_EQ(meta.value("xesam:artist").toStringList(), QStringList{"The Band"});
  EXPECT_EQ(meta.value("xesam:album").toString(), "Dawn");
  EXPECT_EQ(meta.value("mpris:length").toLongLong(), 1000000);
  EXPECT_EQ(property("PlaybackStatus").toString(), "Playing");

  call("org.mpris.MediaPlayer2.Player", "PlayPause");
  ASSERT_TRUE(ui.until([&] { return !p->Playing(); }));
  EXPECT_EQ(property("PlaybackStatus").toString(), "Paused");

  call("org.mpris.MediaPlayer2.Player", "PlayPause");
  ASSERT_TRUE(ui.until([&] { return p->Playing(); }));

  call("org.mpris.MediaPlayer2.Player", "Next");
  ASSERT_TRUE(ui.until([&] { return currentId() == "t1"; }));
  waitLoaded();
  EXPECT_EQ(qdbus_cast<QVariantMap>(property("Metadata")).value("xesam:title").toString(), "Song t1");
}

}  // namespace vozo::app::testing

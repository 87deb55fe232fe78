/*
 * Runs a player and its Mpris service against a private dbus-daemon and checks what a desktop
 * client reads, sets and hears over that bus. The service connection carries Mpris and the client
 * connection sends the requests, so each one crosses a real bus and comes back in wire types. Both
 * ends are served from the test's thread, so an answer arrives only while the Qt event loop and
 * the player's ui queue both run. The call helper pumps the two, and the property, set and
 * position helpers go through it. Playback runs on a fake clock over a generated tone.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <vector>

#include "app/core/mpris.h"
#include "player/player_fixture.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;
using player::testing::playerFixture;
using player::testing::tracks;

// Hears the player interface's Seeked signal as a desktop does.
class SeekedEar : public QObject {
  Q_OBJECT
 public:
  // Microseconds, in order of arrival. The size matters as much as the values, since it shows that
  // a jump was announced once and not twice.
  std::vector<qlonglong> heard;
 public Q_SLOTS:
  void seeked(qlonglong us) { heard.push_back(us); }
};

// A session bus of the test's own, as a desktop session has one.
class MprisBus : public playerFixture {
 protected:
  // The order matters: the base fixture sets up first, the daemon must print its address before
  // anything connects, and Mpris must exist before the player that takes it. A failed ASSERT here
  // skips the test body, but TearDown still runs.
  void SetUp() override {
    playerFixture::SetUp();
    // The address goes to standard output, where QProcess can read it, and without forking the
    // daemon stays the child that TearDown kills.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is missing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Qt keeps connections by name, so two names are needed to get two separate connections to the
    // same daemon.
    service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "mpris-service"));
    client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "mpris-client"));
    ASSERT_TRUE(service->isConnected());
    mpris = std::make_shared<Mpris>(*service, root(), nullptr, nullptr);
    ASSERT_TRUE(mpris->registered());
    // The player, now over the bus service.
    p.reset();
    p = player::Player::New(ui.runner(), {audio, mpris});
    // Timers and the current time both come from the fake clock, so the position moves when a test
    // advances it.
    p->after = clock.afterHook();
    p->now = clock.clock();
    // 480000 frames are one minute at a rate of 8000, long enough for the seek to 40 s below.
    toneFrames = 8000 * 60;
    p->opener = [this](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
      player::openedSong s;
      s.info.URL = "http://127.0.0.1/" + t.ID;
      s.s = std::make_shared<player::testing::toneStream>(8000, toneFrames);
      return s;
    };
  }
  // The player goes before the service it reports to, and the connection objects go before their
  // names are closed. Closing the names lets the next SetUp connect to its new daemon instead of
  // being handed the old connection.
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
  // The process id keeps test programs running side by side out of each other's directory.
  std::filesystem::path root() { return std::filesystem::temp_directory_path() / ("vozo-mpris-" + std::to_string(::getpid())); }

  // Calls a method of the player interface, pumping both loops until it answers.
  QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(Mpris::kService, "/org/mpris/MediaPlayer2", interface, method);
    m.setArguments(args);
    // A blocking call would stop the very thread that has to answer it. If nothing comes within 5
    // s the expectation fails and the reply is an invalid message.
    QDBusPendingCall pending = client->asyncCall(m, 5000);
    EXPECT_TRUE(QTest::qWaitFor([&] {
      ui.pump();
      return pending.isFinished();
    }, 5000));
    return pending.reply();
  }
  // Get wraps its value in a D-Bus variant, which is unwrapped here. An error gives an invalid
  // QVariant, which reads as 0 or as empty text after conversion.
  QVariant property(const QString& name) {
    QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
  }

  // True means the service accepted the request; the tests still wait for the player to show the
  // new value.
  bool set(const QString& name, const QVariant& v) {
    QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Set",
                              {"org.mpris.MediaPlayer2.Player", name, QVariant::fromValue(QDBusVariant(v))});
    return reply.type() == QDBusMessage::ReplyMessage;
  }
  qlonglong position() { return property("Position").toLongLong(); }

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

  // A map arrives as a raw D-Bus argument inside the variant, so it needs qdbus_cast. The length
  // is in microseconds: a Duration of 1000 ms reads as 1000000.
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

TEST_F(MprisBus, PositionIsReadWhenAskedAndSeeksAreAnnounced) {
  SeekedEar ear;
  ASSERT_TRUE(client->connect(Mpris::kService, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "Seeked",
                              &ear, SLOT(seeked(qlonglong))));
  auto list = tracks(1);
  list[0].Duration = 60000;
  p->PlayQueue(list, 0);
  waitLoaded();
  ASSERT_TRUE(p->Playing());

  // Playing, it moves with the player between any of the player's updates.
  // The player holds its position back to what it has decoded, which on a
  // busy machine may be less than the clock's whole step.
  const qlonglong start = position();
  clock.advance(2500ms);
  ASSERT_TRUE(ui.until([&] { return position() > start; }));
  EXPECT_LE(position() - start, 2'500'000);
  // Both sides are compared in whole microseconds, with no clock step between the two reads.
  EXPECT_EQ(position(), std::chrono::duration_cast<std::chrono::microseconds>(p->Position()).count());

  // Paused, it stands.
  call("org.mpris.MediaPlayer2.Player", "Pause");
  ASSERT_TRUE(ui.until([&] { return !p->Playing(); }));
  // The fade out ends on the player's own thread, which a busy machine may
  // reach late: step the clock until the position stands.
  ASSERT_TRUE(ui.until([&] {
    // Two reads around a 100 ms step are equal only once the fade is over and the position no
    // longer follows the clock.
    const qlonglong before = position();
    clock.advance(100ms);
    return position() == before;
  }));
  const qlonglong paused = position();
  clock.advance(5s);
  EXPECT_EQ(position(), paused);

  // Every way of jumping is announced once, with where it lands.
  const QString track =
      qdbus_cast<QVariantMap>(property("Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path();
  // SetPosition names the track it is meant for, hence the id read from Metadata, and its position
  // is absolute. Seek below is relative: 40 s less 10 s lands at 30 s.
  call("org.mpris.MediaPlayer2.Player", "SetPosition", {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(40'000'000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { ui.pump(); return ear.heard.size() == 1; }, 5000));
  EXPECT_EQ(ear.heard.back(), 40'000'000);
  EXPECT_EQ(position(), 40'000'000);
  call("org.mpris.MediaPlayer2.Player", "Seek", {qlonglong(-10'000'000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { ui.pump(); return ear.heard.size() == 2; }, 5000));
  EXPECT_EQ(ear.heard.back(), 30'000'000);
  p->Seek(5s);  // the window's own scrubber
  ASSERT_TRUE(QTest::qWaitFor([&] { ui.pump(); return ear.heard.size() == 3; }, 5000));
  EXPECT_EQ(ear.heard.back(), 5'000'000);
  EXPECT_EQ(position(), 5'000'000);
}

TEST_F(MprisBus, VolumeFollowsThePlayerBothWays) {
  p->PlayQueue(tracks(1), 0);
  waitLoaded();
  EXPECT_DOUBLE_EQ(property("Volume").toDouble(), p->Volume());

  p->SetVolume(0.3);
  EXPECT_DOUBLE_EQ(property("Volume").toDouble(), 0.3);

  // Values outside 0 to 1 are held to the nearer end, so 1.7 gives 1.0 and -0.2 gives 0.0, and the
  // bus then reports the held value, not the one asked for.
  struct { double asked, given; } cases[] = {{0.55, 0.55}, {1.7, 1.0}, {-0.2, 0.0}, {0.0, 0.0}, {1.0, 1.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set("Volume", c.asked)) << c.asked;
    ASSERT_TRUE(ui.until([&] { return p->Volume() == c.given; })) << c.asked << " gave " << p->Volume();
    EXPECT_DOUBLE_EQ(property("Volume").toDouble(), c.given) << c.asked;
  }
}

}  // namespace vozo::app::testing

#include "mpris_test.moc"

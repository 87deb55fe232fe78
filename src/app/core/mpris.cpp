/*
 * Mirrors the player's state into fields and shows them on D-Bus through two adaptors on one
 * object. State comes in through Publish, Update, Seeked, Volume and Clear, and changed()
 * announces the properties affected. Playback requests go the other way: the adaptor's slots
 * become MediaEvents for listener_, and the mirrored fields stay as they are until the player
 * reports back.
 */
#include "app/core/mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include "music/files.h"
#include "music/hash.h"

namespace vozo::app {

namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ yes)
  Q_PROPERTY(bool CanRaise READ yes)
  Q_PROPERTY(bool HasTrackList READ no)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ none)
  Q_PROPERTY(QStringList SupportedMimeTypes READ none)

 public:
  RootAdaptor(Mpris* m) : QDBusAbstractAdaptor(m), m_(m) {}
  bool yes() const { return true; }
  bool no() const { return false; }
  QString identity() const { return QStringLiteral("Vozo Music"); }
  QString desktopEntry() const { return QStringLiteral("vozo-music"); }
  QStringList none() const { return {}; }

 public Q_SLOTS:
  void Raise() { m_->raise(); }
  void Quit() { m_->quit(); }

 private:
  Mpris* m_;
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(double Rate READ one)
  Q_PROPERTY(double MinimumRate READ one)
  Q_PROPERTY(double MaximumRate READ one)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(bool CanGoNext READ hasTrack)
  Q_PROPERTY(bool CanGoPrevious READ hasTrack)
  Q_PROPERTY(bool CanPlay READ hasTrack)
  Q_PROPERTY(bool CanPause READ hasTrack)
  Q_PROPERTY(bool CanSeek READ hasTrack)
  Q_PROPERTY(bool CanControl READ yes)

 public:
  PlayerAdaptor(Mpris* m) : QDBusAbstractAdaptor(m), m_(m) {}
  QString playbackStatus() const { return m_->playbackStatus(); }
  double one() const { return 1.0; }
  QVariantMap metadata() const { return m_->metadata(); }
  qlonglong position() const { return m_->positionUs(); }
  double volume() const { return m_->volume(); }
  void setVolume(double v) { m_->setVolume(v); }
  bool hasTrack() const { return m_->hasTrack(); }
  bool yes() const { return true; }

 public Q_SLOTS:
  void PlayPause() { m_->playPause(); }
  void Play() { m_->command(player::MediaCommand::Play); }
  void Pause() { m_->command(player::MediaCommand::Pause); }
  // Stop goes out as a pause, so the player gets the same command as for Pause().
  void Stop() { m_->command(player::MediaCommand::Pause); }
  void Next() { m_->command(player::MediaCommand::Next); }
  void Previous() { m_->command(player::MediaCommand::Previous); }
  void Seek(qlonglong offset) { m_->seekBy(offset); }
  void SetPosition(const QDBusObjectPath& track, qlonglong position) { m_->setPosition(track, position); }
  // Takes the call and does nothing, in line with the empty list of URI schemes the root adaptor
  // gives.
  void OpenUri(const QString&) {}

 Q_SIGNALS:
  void Seeked(qlonglong position);

 private:
  Mpris* m_;
};

}  // namespace

Mpris::Mpris(QDBusConnection bus, std::filesystem::path artDir, std::function<void()> raise, std::function<void()> quit)
    : bus_(std::move(bus)), artDir_(std::move(artDir)), raise_(std::move(raise)), quit_(std::move(quit)) {
  // Both adaptors are children of this object, so Qt deletes them with it; registerObject exports
  // them by default.
  new RootAdaptor(this);
  playerAdaptor_ = new PlayerAdaptor(this);
  if (!bus_.isConnected()) return;
  // The object goes on the bus before the name is taken, so a client that sees the name appear
  // finds the object in place. A failure at either step leaves registered_ false, which keeps
  // changed() and Seeked() silent.
  if (!bus_.registerObject(kPath, this)) return;
  registered_ = bus_.registerService(kService);
}

Mpris::~Mpris() {
  if (bus_.isConnected()) {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
  }
}

QString Mpris::playbackStatus() const {
  if (!hasTrack_) return QStringLiteral("Stopped");
  return paused_ ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

void Mpris::Publish(const player::NowPlayingRecord& r) {
  hasTrack_ = true;
  paused_ = r.paused;
  position_ = r.position;
  length_ = r.duration;
  // Each publish gets its own track path, which lets setPosition() spot a late request: one naming
  // /vozo/track/4 is dropped once track 5 is out.
  ++trackSeq_;
  QVariantMap m;
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/vozo/track/%1").arg(trackSeq_)));
  m["xesam:title"] = QString::fromStdString(r.title);
  if (!r.artist.empty()) m["xesam:artist"] = QStringList{QString::fromStdString(r.artist)};
  if (!r.album.empty()) m["xesam:album"] = QString::fromStdString(r.album);
  // MPRIS counts in microseconds: a track of 180 s goes out as 180000000.
  m["mpris:length"] = qlonglong(std::chrono::duration_cast<std::chrono::microseconds>(r.duration).count());
  if (!r.artwork.empty()) {
    // The desktop reads the cover from a file; one per picture, so a
    // desktop that caches by address sees a new one.
    const auto file = artDir_ / ("cover-" + sha256Hex(r.artwork).substr(0, 16));
    std::error_code ec;
    // The error lands in ec instead of being thrown; a folder that could not be made shows up
    // below as a missing cover.
    std::filesystem::create_directories(artDir_, ec);
    if (!std::filesystem::exists(file) && !writeAtomic(file, r.artwork, 0600)) {
      for (const auto& old : std::filesystem::directory_iterator(artDir_, ec)) {
        if (old.path() != file && old.path().filename().string().rfind("cover-", 0) == 0) {
          std::filesystem::remove(old.path(), ec);
        }
      }
    }
    // Asks the disk again, so a cover that could not be written is left out and the address does
    // not point at a missing file.
    if (std::filesystem::exists(file)) m["mpris:artUrl"] = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  }
  metadata_ = m;
  // The Can properties all read hasTrack_, so they are announced together with the track.
  changed({"Metadata", "PlaybackStatus", "CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek"});
}

void Mpris::Update(bool paused, std::chrono::nanoseconds position) {
  // Compared before paused_ is overwritten. Updates that only move the position send nothing, as
  // clients ask for Position themselves.
  const bool moved = paused != paused_;
  paused_ = paused;
  position_ = position;
  if (moved) changed({"PlaybackStatus"});
}

qint64 Mpris::positionUs() const {
  if (!hasTrack_) return 0;
  // The player's own clock wins where Locate() gave one; otherwise this is the position last
  // reported, which stands still between reports.
  const std::chrono::nanoseconds at = locate_ ? locate_() : position_;
  return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::microseconds>(at).count());
}

void Mpris::Seeked(std::chrono::nanoseconds position) {
  position_ = position;
  if (!registered_ || !hasTrack_) return;
  const qlonglong us = std::max<qlonglong>(0, std::chrono::duration_cast<std::chrono::microseconds>(position).count());
  Q_EMIT static_cast<PlayerAdaptor*>(playerAdaptor_)->Seeked(us);
}

void Mpris::Volume(double volume) {
  if (volume == volume_) return;
  volume_ = volume;
  changed({"Volume"});
}

void Mpris::setVolume(double v) {
  if (!(v >= 0)) v = 0;  // NaN as well
  if (v > 1) v = 1;
  player::MediaEvent ev;
  ev.command = player::MediaCommand::Volume;
  ev.volume = v;
  if (listener_) listener_(ev);
}

// trackSeq_ keeps counting, so the next track's path differs from the ones before. With hasTrack_
// false the status reads Stopped and the position 0.
void Mpris::Clear() {
  hasTrack_ = false;
  paused_ = true;
  position_ = {};
  metadata_.clear();
  changed({"Metadata", "PlaybackStatus", "CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek"});
}

void Mpris::Listen(std::function<void(const player::MediaEvent&)> listener) { listener_ = std::move(listener); }

void Mpris::command(player::MediaCommand c, std::chrono::nanoseconds at) {
  if (!listener_) return;
  player::MediaEvent ev;
  ev.command = c;
  ev.position = at;
  listener_(ev);
}

// At 170 s of a 180 s track, +15 s gives 185 s and becomes Next; at 5 s, -10 s is held to 0. A
// length of 0 counts as unknown and does not skip.
void Mpris::seekBy(qint64 offsetUs) {
  auto to = std::chrono::nanoseconds(std::chrono::microseconds(positionUs())) + std::chrono::microseconds(offsetUs);
  if (to < std::chrono::nanoseconds(0)) to = {};
  if (length_.count() > 0 && to > length_) {
    command(player::MediaCommand::Next);
    return;
  }
  command(player::MediaCommand::Seek, to);
}

// Unlike seekBy(), a position outside the track is ignored, neither clamped nor turned into Next.
void Mpris::setPosition(const QDBusObjectPath& track, qint64 us) {
  if (!hasTrack_ || track.path() != metadata_.value("mpris:trackid").value<QDBusObjectPath>().path()) return;
  if (us < 0 || (length_.count() > 0 && std::chrono::microseconds(us) > length_)) return;
  command(player::MediaCommand::Seek, std::chrono::microseconds(us));
}

// Values are read back from the player adaptor by name, so the fields must be set before this is
// called and each name must match a Q_PROPERTY there.
void Mpris::changed(const QStringList& names) {
  if (!registered_) return;
  QVariantMap props;
  for (const QString& n : names) {
    props[n] = playerAdaptor_->property(n.toUtf8().constData());
  }
  QDBusMessage msg = QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  // The last list is for properties announced without a value; it is empty because the values
  // travel in props.
  msg << QString(kPlayerInterface) << props << QStringList();
  bus_.send(msg);
}

}  // namespace vozo::app

#include "mpris.moc"

#include "moc_mpris.cpp"

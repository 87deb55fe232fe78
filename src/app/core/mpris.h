// The desktop's now-playing service over D-Bus (MPRIS): shows the current
// track and hands play, pause, next, previous and seek from media keys and
// desktop controls to the player.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <memory>

#include "player/now_playing.h"

namespace vozo::app {

class Mpris : public QObject, public player::NowPlaying {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.mpris.MediaPlayer2.vozomusic";

  // Registers on `bus`; `artDir` holds the cover file the desktop reads.
  // `raise` and `quit` serve the desktop's Raise and Quit.
  Mpris(QDBusConnection bus, std::filesystem::path artDir, std::function<void()> raise, std::function<void()> quit);
  ~Mpris() override;

  // Whether the service name was taken on the bus.
  bool registered() const { return registered_; }

  void Publish(const player::NowPlayingRecord& record) override;
  void Update(bool paused, std::chrono::nanoseconds position) override;
  void Clear() override;
  void Listen(std::function<void(const player::MediaEvent&)> listener) override;
  void Locate(std::function<std::chrono::nanoseconds()> position) override { locate_ = std::move(position); }
  void Seeked(std::chrono::nanoseconds position) override;
  void Volume(double volume) override;

  // What the D-Bus adaptors read and call.
  QVariantMap metadata() const { return metadata_; }
  QString playbackStatus() const;
  // Read from the player when asked, so it moves while playing.
  qint64 positionUs() const;
  double volume() const { return volume_; }
  // A desktop's new volume, asked of the player; levels past 0..1 are held to it.
  void setVolume(double v);
  bool hasTrack() const { return hasTrack_; }
  void command(player::MediaCommand c, std::chrono::nanoseconds at = {});
  void playPause() { command(paused_ ? player::MediaCommand::Play : player::MediaCommand::Pause); }
  void seekBy(qint64 offsetUs);
  void setPosition(const QDBusObjectPath& track, qint64 us);
  void raise() { if (raise_) raise_(); }
  void quit() { if (quit_) quit_(); }

 private:
  // Tells the bus which properties of the player interface changed.
  void changed(const QStringList& names);

  QDBusConnection bus_;
  std::filesystem::path artDir_;
  std::function<void()> raise_, quit_;
  std::function<void(const player::MediaEvent&)> listener_;
  std::function<std::chrono::nanoseconds()> locate_;
  QVariantMap metadata_;
  bool hasTrack_ = false;
  bool paused_ = true;
  std::chrono::nanoseconds position_{0};
  double volume_ = 1.0;
  std::chrono::milliseconds length_{0};
  int trackSeq_ = 0;
  bool registered_ = false;
  QObject* playerAdaptor_ = nullptr;
};

}  // namespace vozo::app

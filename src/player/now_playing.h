// The operating system's now-playing service (media transport controls):
// the player publishes the current track there and obeys the media keys it
// delivers. The desktop implementation belongs to the application.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vozo::player {

// The commands a media key or the system's controls can give.
enum class MediaCommand { Play, Pause, Next, Previous, Seek, Stop, Volume, Other };

struct MediaEvent {
  MediaCommand command = MediaCommand::Other;
  std::chrono::nanoseconds position{0};  // the target of Seek
  double volume = 0;                     // the level of Volume, 0..1
};

// What the service shows about the current track.
struct NowPlayingRecord {
  std::string title;
  std::string artist;
  std::string album;
  std::string artwork;  // image bytes; empty until the cover has arrived
  std::chrono::milliseconds duration{0};
  std::chrono::nanoseconds position{0};
  bool paused = true;
  std::vector<MediaCommand> commands;  // the commands offered
};

// Called on the player's UI thread, except Listen's listener, which may be
// called on any thread.
class NowPlaying {
 public:
  virtual ~NowPlaying() = default;
  virtual void Publish(const NowPlayingRecord& record) = 0;
  // The paused flag and position of the published track.
  virtual void Update(bool paused, std::chrono::nanoseconds position) = 0;
  virtual void Clear() = 0;
  // Registers the one listener for media commands.
  virtual void Listen(std::function<void(const MediaEvent&)> listener) = 0;
  // Where the published track is now, for a service that is asked between
  // updates; called on the UI thread, as is what it is given.
  virtual void Locate(std::function<std::chrono::nanoseconds()> position) { (void)position; }
  // The published track jumped to this position (a seek, or a repeat
  // starting it over), not by playing on.
  virtual void Seeked(std::chrono::nanoseconds position) { (void)position; }
  // The player's volume, 0..1: once when the player starts, then on every change.
  virtual void Volume(double volume) { (void)volume; }
};

}  // namespace vozo::player

// The player mirror: the player's state copied into properties the views
// bind to, with signals for what has no value of its own to bind (a new
// queue or place in it, new lyrics, a seek). `sync` runs on the UI thread
// after every change of the player.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "lyrics/lyrics.h"
#include "music/music.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

// Both none, or both present with equal id and source.
bool sameTrack(const std::optional<music::Track>& a, const std::optional<music::Track>& b);

class PlayerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
  Q_PROPERTY(QString title READ title NOTIFY trackChanged)
  Q_PROPERTY(QString artists READ artists NOTIFY trackChanged)
  Q_PROPERTY(QString album READ album NOTIFY trackChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  Q_PROPERTY(QString err READ errText NOTIFY errChanged)
  Q_PROPERTY(bool shuffle READ shuffle NOTIFY shuffleChanged)
  Q_PROPERTY(int repeat READ repeat NOTIFY repeatChanged)
  Q_PROPERTY(QString radio READ radioText NOTIFY radioChanged)
  Q_PROPERTY(double posMs READ posMs NOTIFY posChanged)
  Q_PROPERTY(double durMs READ durMs NOTIFY durChanged)
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)

 public:
  explicit PlayerState(QObject* parent = nullptr) : QObject(parent) {}

  // Copies the player's state in; nothing without a player.
  void sync(const player::Player* p);
  // Writes the position alone; the playback clock's tick.
  void setPos(std::chrono::nanoseconds p);

  const std::optional<music::Track>& track() const { return track_; }
  bool hasTrack() const { return track_.has_value(); }
  QString title() const;
  QString artists() const;
  QString album() const;
  bool playing() const { return playing_; }
  bool loading() const { return loading_; }
  bool ready() const { return ready_; }
  const std::string& err() const { return err_; }
  QString errText() const { return QString::fromStdString(err_); }
  bool shuffle() const { return shuffle_; }
  int repeat() const { return repeat_; }
  const std::string& radio() const { return radio_; }
  QString radioText() const { return QString::fromStdString(radio_); }
  const std::optional<music::Stream>& stream() const { return stream_; }
  std::chrono::nanoseconds pos() const { return pos_; }
  std::chrono::nanoseconds dur() const { return dur_; }
  double posMs() const { return pos_.count() / 1e6; }
  double durMs() const { return dur_.count() / 1e6; }
  int rev() const { return rev_; }

 Q_SIGNALS:
  void trackChanged();
  void playingChanged();
  void loadingChanged();
  void readyChanged();
  void errChanged();
  void shuffleChanged();
  void repeatChanged();
  void radioChanged();
  void streamChanged();
  // The lyrics' lines or their loaded state changed.
  void lyricsChanged();
  // A new queue, a new place in it, or shuffle turned on or off.
  void queueChanged();
  // The position jumped: a seek, a new track, or a position the clock did
  // not move to.
  void seeked();
  void posChanged();
  void durChanged();
  void revChanged();

 private:
  std::optional<music::Track> track_;
  bool playing_ = false;
  bool loading_ = false;
  bool ready_ = false;
  std::string err_;
  bool shuffle_ = false;
  int repeat_ = 0;
  std::string radio_;
  std::optional<music::Stream> stream_;
  std::chrono::nanoseconds pos_{0};
  std::chrono::nanoseconds dur_{0};
  int rev_ = 0;

  // The last values seen, so that the signals go only on change.
  std::vector<lyrics::Line> lastLyrics_;
  bool lastLyricsLoaded_ = false;
  uint64_t lastQueueGen_ = 0;
  int64_t lastAt_ = 0;
  bool lastShuffle_ = false;
  int64_t lastSeekRev_ = 0;
};

// Advances a revision counter by one and tells its readers.
template <class Owner, class Signal>
void bump(Owner* owner, int& counter, Signal changed) {
  ++counter;
  (owner->*changed)();
}

}  // namespace vozo::app

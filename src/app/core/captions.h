// The captions of the podcast episode playing: which episode is followed,
// its transcript and caption lines, the one transcription run at a time on
// the program's one recogniser, and the speech model's life on this
// computer (installed, downloading, deleted). Exposed to QML as
// `App.captions`; the captions pane, the model card and the Podcasts rows of
// the settings window read it.
//
// Threads: everything here runs on the UI thread, except the worker tasks
// it starts itself (runs, downloads, removals), which reach the state only
// through `post`.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/captions_facts.h"
#include "app/core/transcript.h"
#include "lyrics/lyrics.h"
#include "music/error.h"
#include "music/http_client.h"
#include "music/music.h"
#include "music/result.h"
#include "player/timers.h"
#include "speech/speech.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

class App;

// What the controller needs of a recogniser: speech::Recognizer's two calls.
// Never called by two threads at once (recognizerLock).
class transcriber {
 public:
  virtual ~transcriber() = default;
  virtual Error Transcribe(const http::CancelToken& cancel, speech::Source& source, Duration from, Duration until,
                           const speech::Recognizer::OnSegment& onSegment,
                           const speech::Recognizer::OnProgress& onProgress) = 0;
  virtual void Close() = 0;
};

// The speech module's recogniser as the controller holds it.
std::unique_ptr<transcriber> transcriberOf(speech::Recognizer r);

// The speech module as the controller reaches it; tests replace them.
struct captionSpeech {
  std::function<bool()> Available = [] { return speech::Available(); };
  std::function<bool(const std::filesystem::path& models)> Installed = [](const std::filesystem::path& m) {
    return speech::Installed(m);
  };
  // Called on a worker; blocks until done, failed or cancelled.
  std::function<Error(const http::CancelToken&, const std::filesystem::path& models, const speech::DownloadProgress&)>
      Download;
  std::function<Error(const std::filesystem::path& models)> Remove = [](const std::filesystem::path& m) {
    return speech::Remove(m);
  };
  // Called on a worker holding recognizerLock.
  std::function<Result<std::unique_ptr<transcriber>>(const std::filesystem::path& models)> NewRecognizer;
  captionSpeech();
};

// The caption key of a track: source, NUL, id for a podcast episode; empty
// for a song.
std::string captionKey(const music::Track& t);

// Where work goes next, by the covered spans (sorted, apart), the moment
// and the episode's duration (0 for unknown).
struct captionGap {
  Duration from{};
  Duration until{};  // 0: to the end
  friend bool operator==(const captionGap&, const captionGap&) = default;
};
std::optional<captionGap> captionAfter(std::span<const span> spans, Duration moment, Duration duration);
// After the moment first; when nothing is left there, the earliest gap.
std::optional<captionGap> captionStart(std::span<const span> spans, Duration moment, Duration duration);

// A size for display: whole MiB below 1 GiB ("%d MB"), else GiB with two
// decimals ("%.2f GB").
std::string megabytes(int64_t bytes);

class Captions : public CaptionsFacts {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // Moves after every change a view must see (and with the settings).
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)
  Q_PROPERTY(bool shown READ captionsShown NOTIFY revChanged)
  Q_PROPERTY(bool modelReady READ modelReady NOTIFY revChanged)
  Q_PROPERTY(bool on READ captionsOn NOTIFY revChanged)
  Q_PROPERTY(bool downloading READ downloading NOTIFY revChanged)
  Q_PROPERTY(double done READ doneBytes NOTIFY revChanged)
  Q_PROPERTY(double total READ totalBytes NOTIFY revChanged)
  // The model card's error text; empty for none.
  Q_PROPERTY(QString error READ errorText NOTIFY revChanged)
  // The episode followed (source, NUL, id); empty for none.
  Q_PROPERTY(QString program READ programKey NOTIFY revChanged)
  // A run works.
  Q_PROPERTY(bool working READ working NOTIFY revChanged)
  // "Downloading %s / %s" of the running download.
  Q_PROPERTY(QString progress READ progressText NOTIFY revChanged)

 public:
  struct hooks {
    std::function<void(std::function<void()>)> post;
    std::function<player::Player*()> player;
    // The user-data folder (none when the system names none) and the cache.
    std::function<std::optional<std::filesystem::path>()> data;
    std::function<std::filesystem::path()> cache;
    std::function<bool()> setting;
    // Turns the setting on or off, saves and tells the views.
    std::function<void(bool)> setSetting;
  };
  Captions(hooks h, QObject* parent = nullptr);
  ~Captions() override;

  // The replaceable speech calls; set before the first use.
  captionSpeech speech;

  // The models folder: the user-data folder's "models".
  Result<std::filesystem::path> modelDir() const;
  bool captionsShown() const;
  // Looked up once; later changes come from the download and the deletion.
  bool modelReady() const;
  bool captionsOn() const;

  Q_INVOKABLE void startModelDownload();
  Q_INVOKABLE void cancelModelDownload();
  Q_INVOKABLE void deleteModel();
  // Turns the setting on from the pane's note and follows it.
  Q_INVOKABLE void turnOn();
  // Sets the setting, saves it and follows it (the settings switch).
  void setOn(bool on);

  void syncCaptions();
  void pauseCaptions();
  void stopCaptions();
  void releaseRecognizer();
  // Cancels and waits for the run, the download and every task, then
  // closes the recogniser. Before the player goes.
  void quit();

  // A transcript is loaded and nothing of it is left to write.
  bool captionsWritten() const;
  // Whether captions for the moment are still to come.
  bool captionsWriting(Duration moment) const;
  Q_INVOKABLE bool writingAt(double ms) const {
    return captionsWriting(std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(ms)));
  }

  // The pane's state for an episode: 0 the model card, 1 off, 2 a note,
  // 3 the lines; and the note's text.
  Q_INVOKABLE int paneState(const QString& key) const;
  Q_INVOKABLE QString status(const QString& key) const;
  Q_INVOKABLE QString sizeText(double bytes) const { return QString::fromStdString(megabytes(int64_t(bytes))); }
  QString progressText() const { return QString::fromStdString(progress()); }
  // The model card's offer, with the model's size.
  Q_INVOKABLE QString offerText() const;

  int rev() const { return rev_; }
  bool downloading() const { return downloading_; }
  int64_t done() const { return done_; }
  int64_t total() const { return total_; }
  double doneBytes() const { return double(done_); }
  double totalBytes() const { return double(total_); }
  // The last failure in the language shown now: a language change while it
  // stands reads it again.
  std::string error() const;
  QString errorText() const { return QString::fromStdString(error()); }
  bool installed() const { return installed_; }
  const std::string& program() const { return program_; }
  QString programKey() const { return QString::fromStdString(program_); }
  const std::string& failed() const { return failed_; }
  bool working() const { return work_ != nullptr; }
  const std::optional<transcript>& tr() const { return tr_; }
  const std::vector<lyrics::Line>& lines() const { return lines_; }
  // Moves whenever the lines are made again.
  int linesRev() const { return linesRev_; }
  // The running work's stretch (tests and the pane).
  std::optional<captionGap> workGap() const;
  Duration workAt() const;

  // CaptionsFacts, for the settings window.
  captionFacts facts() const override;
  std::string progress() const override;
  void rows(const settingsRowFn& row) const override;

  // The settings changed: the views read the setting again.
  void settingsMoved() { bump(); }

  // Waits for every task started so far (tests).
  void waitTasks() { tasks_.wait(); }

 Q_SIGNALS:
  void revChanged();

 private:
  struct work;
  void bump();
  void post(std::function<void()> f);
  void transcribe(const std::string& key, Duration from, Duration until);
  void captionSaid(const std::shared_ptr<work>& w, const speech::Segment& seg);
  void captionHeard(const std::shared_ptr<work>& w, Duration moment);
  void captionDone(const std::shared_ptr<work>& w, const Error& err, bool cancelled);
  void loadTranscript(const std::string& key);
  void saveTranscript();
  // The player's duration, else the end of the audio a run reached.
  Duration duration() const;
  void closeRecognizer();

  hooks h_;
  int rev_ = 0;
  // The model.
  mutable bool checked_ = false;
  mutable bool installed_ = false;
  bool downloading_ = false;
  int64_t done_ = 0, total_ = 0;
  std::string err_;  // the failure's table key, not its translation
  std::optional<http::CancelToken> cancel_;
  // The episode followed.
  std::string program_;
  std::optional<transcript> tr_;
  std::vector<lyrics::Line> lines_;
  int linesRev_ = 0;
  std::shared_ptr<work> work_;
  std::string failed_;
  Duration saved_{};
  // Where a run to the end found the audio to end, for an episode the
  // player gives no duration: what lies past it is not run again.
  Duration audioEnd_{};

  // The one recogniser, made by the first run that needs it. The lock guards
  // the variable and every call on it; a run holds it from before the
  // recogniser is made until its transcription returns.
  std::mutex recognizerLock;
  std::unique_ptr<transcriber> sharedRecognizer;
  // A run started since the recogniser was last released (UI thread).
  bool recognizerMayLive_ = false;

  std::unique_ptr<transcriptSaver> saver_;
  // Declared last: its tasks end before anything above goes.
  player::tasks tasks_;
};

}  // namespace vozo::app

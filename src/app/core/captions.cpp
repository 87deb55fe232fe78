/*
 * Follows the episode the player is on and fills the parts of its transcript that are not yet
 * covered. syncCaptions compares player, setting and model with the current state, then starts,
 * keeps or drops a run. A run reads the audio on a task under the recogniser lock and posts its
 * segments, its progress and its end to the UI thread, which alone changes the transcript. The end
 * of a run calls syncCaptions again, so gaps are filled one after another until none is left and
 * the recogniser is closed.
 */
#include "app/core/captions.h"

#include <QPointer>

#include <algorithm>

#include "i18n/i18n.h"
#include "music/format.h"
#include "music/log.h"
#include "player/player.h"

namespace vozo::app {

namespace fs = std::filesystem;
using i18n::T;
using i18n::Tf;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kGiB = int64_t(1) << 30;

// The program's recogniser as the controller holds it.
class recognizer final : public transcriber {
 public:
  explicit recognizer(speech::Recognizer r) : r_(std::move(r)) {}
  Error Transcribe(const http::CancelToken& cancel, speech::Source& source, Duration from, Duration until,
                   const speech::Recognizer::OnSegment& onSegment,
                   const speech::Recognizer::OnProgress& onProgress) override {
    return r_.Transcribe(cancel, source, from, until, onSegment, onProgress);
  }
  void Close() override { r_.Close(); }

 private:
  speech::Recognizer r_;
};

// The player's second reader as the recogniser reads it.
class audioSource final : public speech::Source {
 public:
  explicit audioSource(player::Audio& a) : a_(a) {}
  int Channels() override { return a_.Channels(); }
  int SampleRate() override { return a_.SampleRate(); }
  speech::ReadResult Read(std::span<float> samples) override {
    Result<size_t> r = a_.Read(samples);
    if (!r.ok()) return {0, r.error()};
    return {*r, {}};
  }

 private:
  player::Audio& a_;
};

// Spans are half-open: the moment at which one ends is already outside it.
bool inside(std::span<const span> spans, Duration moment) {
  return std::any_of(spans.begin(), spans.end(), [&](const span& s) { return s.start <= moment && moment < s.end; });
}

}  // namespace

std::unique_ptr<transcriber> transcriberOf(speech::Recognizer r) {
  return std::make_unique<recognizer>(std::move(r));
}

captionSpeech::captionSpeech() {
  Download = [](const http::CancelToken& cancel, const fs::path& models, const speech::DownloadProgress& progress) {
    return speech::Download(cancel, models, speech::ModelSource{}, progress);
  };
  NewRecognizer = [](const fs::path& models) -> Result<std::unique_ptr<transcriber>> {
    Result<speech::Recognizer> r = speech::NewRecognizer(models);
    if (!r.ok()) return r.error();
    return transcriberOf(std::move(*r));
  };
}

std::string captionKey(const music::Track& t) {
  if (t.ShowID.empty()) return {};
  // The NUL is appended as a char, so it stays in the string and keeps source and id apart.
  return t.Source + '\0' + t.ID;
}

// With spans 0-60 s and 90-120 s in an episode of 300 s, the moment 30 s gives the gap 60-90 s,
// and 130 s gives 130 s to the end, written as until zero.
std::optional<captionGap> captionAfter(std::span<const span> spans, Duration moment, Duration duration) {
  Duration at = moment;
  for (const span& s : spans) {
    if (s.start <= at && at < s.end) {
      at = s.end;
      // One step is enough, since the spans are sorted and do not touch: the end of one is never
      // inside the next.
      break;
    }
  }
  // The last second counts as done: at 299 s of 300 s nothing is left. An unknown duration skips
  // this test, so there is then a gap to the end.
  if (duration > Duration::zero() && at >= duration - 1s) return std::nullopt;
  for (const span& s : spans) {
    if (s.start > at) return captionGap{at, s.start};
  }
  return captionGap{at, Duration::zero()};
}

// With only 100-300 s covered of 300 s, the moment 150 s finds nothing after it, and the second
// search from zero gives 0-100 s. A moment of zero has already searched everything.
std::optional<captionGap> captionStart(std::span<const span> spans, Duration moment, Duration duration) {
  auto found = captionAfter(spans, moment, duration);
  if (found || moment == Duration::zero()) return found;
  return captionAfter(spans, Duration::zero(), duration);
}

std::string megabytes(int64_t bytes) {
  // The division drops the fraction, so one byte below 1 GiB shows as 1023 MB.
  if (bytes < kGiB) return Tf("%d MB", bytes / kMiB);
  return Tf("%.2f GB", double(bytes) / double(kGiB));
}

// One transcription run. Its fields are the UI thread's but for the cancel
// token, which any thread may use.
struct Captions::work {
  std::string program;
  Duration from{}, until{};
  // How far the run has heard. It starts at from and never moves back.
  Duration at{};
  http::CancelToken cancel;
};

Captions::Captions(hooks h, QObject* parent) : CaptionsFacts(parent), h_(std::move(h)) {
  // Writes run as tasks of tasks_, so quit waits for them as well.
  saver_ = std::make_unique<transcriptSaver>([this](std::function<void()> task) { tasks_.go(std::move(task)); });
}

Captions::~Captions() { quit(); }

void Captions::bump() {
  ++rev_;
  Q_EMIT revChanged();
  Q_EMIT factsChanged();
}

void Captions::post(std::function<void()> f) {
  // A closure still queued when this object is destroyed finds a null pointer and does nothing.
  h_.post([self = QPointer<Captions>(this), f = std::move(f)] {
    if (self) f();
  });
}

Result<fs::path> Captions::modelDir() const {
  std::optional<fs::path> data = h_.data ? h_.data() : std::nullopt;
  if (!data || data->empty()) return Error::New("captions: no user-data folder");
  return *data / "models";
}

bool Captions::captionsShown() const { return speech.Available && speech.Available(); }

bool Captions::modelReady() const {
  if (!checked_) {
    // Set before the lookup, so a missing folder is not tried again: it counts as not installed
    // until a download succeeds.
    checked_ = true;
    if (Result<fs::path> dir = modelDir(); dir.ok() && speech.Installed) installed_ = speech.Installed(*dir);
  }
  return installed_;
}

// The model is asked last, so with the setting off this call does not look at the disk.
bool Captions::captionsOn() const { return h_.setting && h_.setting() && captionsShown() && modelReady(); }

void Captions::startModelDownload() {
  if (downloading_ || installed_) return;
  Result<fs::path> dir = modelDir();
  if (!dir.ok()) {
    err_ = "Couldn't save the model";
    bump();
    return;
  }
  http::CancelToken cancel;
  downloading_ = true;
  err_.clear();
  cancel_ = cancel;
  done_ = 0;
  total_ = speech::ModelSize();
  bump();
  tasks_.go([this, cancel, dir = *dir, download = speech.Download] {
    int64_t last = 0;
    auto progress = [this, &last](int64_t done, int64_t total) {
      // Reports less than 1 MiB after the last one passed on are dropped, which spares the UI
      // thread a redraw for each small block. The final one, with done equal to total, always goes
      // through.
      if (done - last < kMiB && done < total) return;
      last = done;
      post([this, done, total] {
        done_ = done;
        total_ = total;
        bump();
      });
    };
    Error err = download ? download(cancel, dir, progress) : Error::New("captions: no download");
    post([this, err, cancel] {
      downloading_ = false;
      cancel_.reset();
      if (!err) {
        checked_ = true;
        installed_ = true;
        // A finished download also turns the setting on, and the sync below can then start
        // captions for the episode playing.
        if (h_.setSetting) h_.setSetting(true);
        syncCaptions();
      } else if (!cancel.Cancelled()) {
        // Only a real failure is logged and shown; after a cancel the card simply goes back to its
        // offer.
        log::Printf("captions: download: %v", err);
        err_ = "The download failed. Check your network and try again.";
      }
      bump();
    });
  });
}

void Captions::cancelModelDownload() {
  if (cancel_) cancel_->Cancel();
}

void Captions::deleteModel() {
  if (!installed_) return;
  // Cancelling the run first lets it give up the recogniser lock that the removal task below waits
  // for.
  stopCaptions();
  installed_ = false;
  bump();
  Result<fs::path> dir = modelDir();
  if (!dir.ok()) return;
  recognizerMayLive_ = false;
  tasks_.go([this, dir = *dir, remove = speech.Remove] {
    // A run holds this lock until its transcription returns, so the recogniser is closed and its
    // files removed only after that.
    std::lock_guard lock(recognizerLock);
    if (sharedRecognizer) {
      sharedRecognizer->Close();
      sharedRecognizer.reset();
    }
    if (remove) remove(dir);
  });
}

void Captions::turnOn() { setOn(true); }

void Captions::setOn(bool on) {
  if (h_.setSetting) h_.setSetting(on);
  syncCaptions();
}

Duration Captions::duration() const {
  player::Player* pl = h_.player ? h_.player() : nullptr;
  const Duration d = pl ? Duration(pl->Duration()) : Duration::zero();
  return d > Duration::zero() ? d : audioEnd_;
}

// Call this after any change of track, position, readiness, setting or model. A new episode resets
// the state and loads its transcript, whose arrival calls this again. Without an episode or with
// captions off it stops and frees the recogniser; while transcript or player is not ready it only
// pauses. Otherwise it picks the gap to work on.
void Captions::syncCaptions() {
  player::Player* pl = h_.player ? h_.player() : nullptr;
  std::string key;
  if (pl) {
    if (auto t = pl->Current()) key = captionKey(*t);
  }
  if (key != program_) {
    pauseCaptions();
    // Pausing and saving come before program_ changes, because the save takes its key and
    // transcript from the old episode.
    saveTranscript();
    program_ = key;
    tr_.reset();
    lines_.clear();
    ++linesRev_;
    audioEnd_ = {};
    bump();
    if (!key.empty() && captionsShown()) loadTranscript(key);
  }
  // An episode whose run failed is not tried again while its key stands in failed_; otherwise each
  // sync would start the same failing run.
  if (key.empty() || !captionsOn() || key == failed_) {
    stopCaptions();
    return;
  }
  if (!tr_ || !pl || !pl->Ready()) {
    pauseCaptions();
    return;
  }
  const auto found = captionStart(tr_->spans, pl->Position(), duration());
  if (work_) {
    // A run from 100 s that has heard up to 160 s is kept while the wanted gap starts between 100
    // s and 190 s. A jump to uncovered audio at 400 s cancels it and starts there instead.
    if (found && found->from >= work_->from && found->from <= work_->at + 30s) return;
    work_->cancel.Cancel();
    work_.reset();
  }
  if (found) {
    transcribe(key, found->from, found->until);
  } else {
    // Nothing is left to write, so the recogniser need not stay in memory.
    releaseRecognizer();
  }
}

// Unlike stopCaptions this keeps the recogniser, so the next run need not make it again.
void Captions::pauseCaptions() {
  if (!work_) return;
  work_->cancel.Cancel();
  work_.reset();
  bump();
}

void Captions::stopCaptions() {
  pauseCaptions();
  releaseRecognizer();
}

void Captions::releaseRecognizer() {
  // Only a run makes the recogniser: without one since the last release
  // there is nothing to close, and no task to start for every change the
  // player reports while a song plays.
  if (!recognizerMayLive_) return;
  recognizerMayLive_ = false;
  // Closing needs the lock, which a cancelled run may still hold, so it is done on a task and the
  // UI thread does not wait.
  tasks_.go([this] { closeRecognizer(); });
}

void Captions::closeRecognizer() {
  std::lock_guard lock(recognizerLock);
  if (!sharedRecognizer) return;
  sharedRecognizer->Close();
  sharedRecognizer.reset();
}

void Captions::quit() {
  // Quietly: the views may be going too.
  if (work_) {
    work_->cancel.Cancel();
    work_.reset();
  }
  cancelModelDownload();
  // The cancels above keep this wait short. After it no task uses the player's reader or the
  // recogniser, which can then be closed. A second call, as from the destructor, is harmless.
  tasks_.wait();
  closeRecognizer();
}

void Captions::transcribe(const std::string& key, Duration from, Duration until) {
  player::Player* pl = h_.player ? h_.player() : nullptr;
  if (!pl) return;
  auto opened = pl->OpenAudio();
  if (!opened.ok()) return;
  std::shared_ptr<player::Audio> reader = std::move(*opened);
  const double seconds = std::chrono::duration<double>(from).count();
  // The reader is placed by frame, not by time: 90 s at 48000 Hz is frame 4320000.
  const auto frame = static_cast<int64_t>(seconds * reader->SampleRate());
  Result<fs::path> dir = modelDir();
  if (reader->SetPosition(frame) || !dir.ok()) {
    // No task takes the reader over on this path, so it is closed here.
    reader->Close();
    return;
  }
  auto w = std::make_shared<work>();
  w->program = key;
  w->from = from;
  w->until = until;
  w->at = from;
  work_ = w;
  // Set before the task starts, so a release asked while the recogniser is still being made is not
  // skipped.
  recognizerMayLive_ = true;
  bump();
  tasks_.go([this, w, reader, dir = *dir, make = speech.NewRecognizer] {
    std::lock_guard lock(recognizerLock);
    // Closes the reader on every way out of the task. Declared after the lock, it is destroyed
    // first, so the reader is closed before another run can get the lock.
    struct closer {
      player::Audio& a;
      ~closer() { a.Close(); }
    } closeReader{*reader};
    // A run cancelled while it waited for the lock ends here without making a recogniser. It posts
    // nothing, as whoever cancelled it has already cleared work_.
    if (w->cancel.Cancelled()) return;
    Error err;
    // The recogniser outlives the run and is used again by the next one; only a release, a
    // deletion or quit closes it.
    if (!sharedRecognizer) {
      auto made = make ? make(dir) : Result<std::unique_ptr<transcriber>>(Error::New("captions: no recogniser"));
      if (made.ok()) {
        sharedRecognizer = std::move(*made);
      } else {
        err = made.error();
      }
    }
    if (sharedRecognizer) {
      audioSource source(*reader);
      err = sharedRecognizer->Transcribe(
          w->cancel, source, w->from, w->until,
          [this, w](const speech::Segment& seg) { post([this, w, seg] { captionSaid(w, seg); }); },
          [this, w](Duration heard) { post([this, w, heard] { captionHeard(w, heard); }); });
    }
    // Read on the worker as the transcription returns: a run cancelled later, while its answer is
    // queued, still counts as finished.
    const bool cancelled = w->cancel.Cancelled();
    post([this, w, err, cancelled] { captionDone(w, err, cancelled); });
  });
}

void Captions::captionSaid(const std::shared_ptr<work>& w, const speech::Segment& seg) {
  // The test is on the episode, not on work_, so segments from a paused run are still kept. After
  // a change of episode they are dropped.
  if (w->program != program_ || !tr_) return;
  tr_->segments = addSegment(std::move(tr_->segments), seg);
  lines_ = speech::Lines(tr_->segments);
  ++linesRev_;
  bump();
}

void Captions::captionHeard(const std::shared_ptr<work>& w, Duration moment) {
  if (w->program != program_ || !tr_) return;
  w->at = std::max(w->at, moment);
  // Audio heard is covered even where no words were found, so silence is not run again.
  tr_->spans = addSpan(std::move(tr_->spans), w->from, moment);
  bump();
  // Saves after more than 60 s of new audio, or at once when a run works further back. With saved_
  // at 120 s, 150 s saves nothing, 181 s saves, and so does 40 s.
  if (moment > saved_ + 60s || moment < saved_) {
    saved_ = moment;
    saveTranscript();
  }
}

void Captions::captionDone(const std::shared_ptr<work>& w, const Error& err, bool cancelled) {
  // A newer run may already stand in work_, and the end of an older one must not clear it.
  if (w == work_) {
    work_.reset();
    bump();
  }
  // A cancelled run keeps what captionHeard covered; marking its whole stretch would leave audio
  // out for good.
  if (w->program != program_ || !tr_ || cancelled) return;
  if (err) {
    log::Printf("captions: %v", err);
    failed_ = w->program;
    // The damaged files were deleted: the card offers the download again.
    if (Is(err, speech::ErrDamagedModel())) installed_ = false;
    bump();
    saveTranscript();
    return;
  }
  Duration end = w->until;
  if (end == Duration::zero()) {
    // The run reached the end of the audio: that end stands in for a
    // duration the player does not give.
    audioEnd_ = std::max(audioEnd_, w->at);
    player::Player* pl = h_.player ? h_.player() : nullptr;
    // The tail is covered up to the player's duration: a run that heard 1790 s of an 1800 s
    // episode leaves no gap of 10 s to start again and again.
    end = std::max(w->at, pl ? Duration(pl->Duration()) : Duration::zero());
  }
  tr_->spans = addSpan(std::move(tr_->spans), w->from, end);
  bump();
  saveTranscript();
  // Goes on to the next gap, or frees the recogniser when there is none.
  syncCaptions();
}

void Captions::loadTranscript(const std::string& key) {
  const fs::path cache = h_.cache ? h_.cache() : fs::path();
  Result<fs::path> path = transcriptPath(cache, key);
  if (!path.ok()) {
    // Without a path the episode starts with an empty transcript. It is set at once, so the sync
    // that called this can go on to start a run.
    tr_ = transcript{};
    return;
  }
  tasks_.go([this, key, path = *path] {
    Result<transcript> t = app::loadTranscript(path);
    // A transcript that cannot be loaded counts as empty, and the episode is written down afresh.
    transcript got = t.ok() ? std::move(*t) : transcript{};
    post([this, key, got = std::move(got)]() mutable {
      // Leaving an episode and coming back can start two loads of it. The first to arrive is
      // taken, and the second must not overwrite what a run has added since.
      if (key != program_ || tr_) return;
      tr_ = std::move(got);
      lines_ = speech::Lines(tr_->segments);
      ++linesRev_;
      bump();
      syncCaptions();
    });
  });
}

void Captions::saveTranscript() {
  if (program_.empty() || !tr_) return;
  const fs::path cache = h_.cache ? h_.cache() : fs::path();
  if (auto w = makeTranscriptWrite(cache, program_, *tr_)) saver_->save(std::move(*w));
}

bool Captions::captionsWritten() const {
  // The search starts at zero, so gaps before the playing position count too.
  return tr_ && !captionStart(tr_->spans, Duration::zero(), duration());
}

bool Captions::captionsWriting(Duration moment) const {
  // While the transcript is still loading nothing is known of the moment, so captions are expected
  // whenever they are on.
  if (!tr_) return captionsOn() && !program_.empty();
  if (inside(tr_->spans, moment)) return false;
  return work_ != nullptr;
}

std::optional<captionGap> Captions::workGap() const {
  if (!work_) return std::nullopt;
  return captionGap{work_->from, work_->until};
}

Duration Captions::workAt() const { return work_ ? work_->at : Duration::zero(); }

// The first test that applies wins: lines already loaded stay hidden while the model is missing or
// the setting is off.
int Captions::paneState(const QString& key) const {
  if (!modelReady()) return 0;
  if (!(h_.setting && h_.setting())) return 1;
  if (program_ == key.toStdString() && !lines_.empty()) return 3;
  return 2;
}

QString Captions::status(const QString& key) const {
  if (!program_.empty() && program_ == key.toStdString()) {
    if (failed_ == program_) return QString::fromStdString(T("Couldn't make captions"));
    // paneState asks for a note only while there are no lines, so full coverage here means that no
    // speech was recognised.
    if (captionsWritten()) return QString::fromStdString(T("No speech found in this episode"));
  }
  return QString::fromStdString(T("Recognizing…"));
}

QString Captions::offerText() const {
  return QString::fromStdString(
      Tf("Download the speech recognition model, about %s, and episodes are written down on this device as they "
         "play, scrolling like lyrics. Click a line to go there. The audio is never uploaded.",
         megabytes(speech::ModelSize())));
}

std::string Captions::error() const { return err_.empty() ? std::string() : T(err_); }

captionFacts Captions::facts() const {
  captionFacts f;
  f.offered = captionsShown();
  f.modelReady = modelReady();
  f.downloading = downloading_;
  f.error = error();
  return f;
}

std::string Captions::progress() const {
  return Tf("Downloading %s / %s", megabytes(done_), megabytes(total_));
}

void Captions::rows(const settingsRowFn& row) const {
  row(T("Podcast Captions"),
      T("Writes down episodes on this device as they play, into captions that scroll. Uses a little more power."),
      [this] {
        settingsControl c;
        c.kind = settingsControlKind::toggle;
        c.key = "captions";
        c.on = [this] { return h_.setting && h_.setting(); };
        // rows is const for the settings window, but its controls change the state, hence the cast
        // here and below.
        c.flip = [self = const_cast<Captions*>(this)](bool on) { self->setOn(on); };
        c.disabled = [this] { return !modelReady(); };
        return c;
      });
  const std::string size = megabytes(speech::ModelSize());
  std::string help = downloading_ ? progress()
                     : modelReady() ? Tf("Qwen3-ASR, downloaded, taking %s", size)
                                    : Tf("Qwen3-ASR, about %s, which captions need", size);
  row(T("Speech Recognition Model"), help, [this] {
    auto* self = const_cast<Captions*>(this);
    settingsControl c;
    c.kind = settingsControlKind::capsule;
    c.key = "model";
    // Label and action are chosen when the control is made: Cancel during a download, Delete with
    // a model, otherwise Download.
    if (downloading_) {
      c.label = T("Cancel");
      c.click = [self] { self->cancelModelDownload(); };
    } else if (modelReady()) {
      c.label = T("Delete");
      c.click = [self] { self->deleteModel(); };
    } else {
      c.label = T("Download");
      c.primary = true;
      c.click = [self] { self->startModelDownload(); };
    }
    // The help made with the row shows the download as it goes.
    c.help = [self] { return self->downloading_ ? self->progress() : std::string(); };
    return c;
  });
}

}  // namespace vozo::app

#include "moc_captions.cpp"

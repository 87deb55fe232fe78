// The sound device through Qt Multimedia's QAudioSink in pull mode.
//
// Each output has two threads of its own: a reader that decodes the stream
// into a small ring of samples (decoding may block while a download waits
// for bytes), and a Qt thread whose event loop serves the sink, which pulls
// from the ring without ever blocking. So a starving download never stalls
// the device thread, and the UI thread's calls into the sink stay quick.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "music/log.h"
#include "player/null_output.h"
#include "player/output.h"

namespace vozo::player {

using std::chrono::nanoseconds;

namespace {

constexpr int kBytesPerFrame = 8;  // two float32 channels
// How much decoded audio the reader keeps ready beyond the device buffer.
constexpr std::chrono::milliseconds kRing{200};
// Silence handed to the device while the ring is starved, per pull.
constexpr std::chrono::milliseconds kGap{10};
// How often the sink's thread looks for the end of playback.
constexpr std::chrono::milliseconds kCheckEvery{20};

nanoseconds framesToTime(int64_t frames, int rate) {
  if (rate <= 0) return nanoseconds(0);
  return nanoseconds(static_cast<int64_t>(static_cast<long double>(frames) * 1e9L / rate));
}

// The decoded samples waiting for the device, filled by the reader thread.
struct ring {
  std::mutex mu;                 // guards every field below
  std::condition_variable cond;  // on mu: room freed, seek or close
  std::deque<float> samples;
  bool eof = false;              // the stream has been read to its end
  bool closed = false;
  uint64_t seeks = 0;            // raised by every seek

  // Ends the ring for good and wakes the reader waiting on it.
  void close() {
    {
      std::lock_guard lock(mu);
      closed = true;
    }
    cond.notify_all();
  }
};

// What the sink pulls from: samples from the ring with the volume applied,
// silence while the ring is starved, nothing once the stream is drained.
class pullFeed : public QIODevice {
 public:
  pullFeed(ring& r, std::atomic<double>& volume) : ring_(r), volume_(volume) {}

  bool isSequential() const override { return true; }
  // The sink lowers the device's pre-buffering to a source's size when that
  // is smaller. Saying "one short period" lets playback start (and restart
  // after starving) as soon as a period has been written; otherwise a
  // granted buffer that is not a whole number of the sink's periods can
  // never be filled to its start mark, and playback would never begin.
  qint64 size() const override { return gapFrames() * kBytesPerFrame; }
  // The sink pulls only what a sequential device says it has.
  qint64 bytesAvailable() const override {
    std::lock_guard lock(ring_.mu);
    if (!ring_.samples.empty()) return static_cast<qint64>(ring_.samples.size() * sizeof(float)) + QIODevice::bytesAvailable();
    if (ring_.eof) return QIODevice::bytesAvailable();
    return gapFrames() * kBytesPerFrame + QIODevice::bytesAvailable();
  }

  // Frames handed to the device since the last restart, and how many of
  // them were gap-filling silence. Read on the sink's thread.
  int64_t written = 0;
  int64_t silence = 0;
  bool drained = false;
  int rate = 0;

 protected:
  qint64 readData(char* data, qint64 maxlen) override {
    auto frames = static_cast<size_t>(maxlen / kBytesPerFrame);
    if (frames == 0) return 0;
    auto* out = reinterpret_cast<float*>(data);
    double v = volume_.load();
    size_t got = 0;
    {
      std::lock_guard lock(ring_.mu);
      got = std::min(frames * 2, ring_.samples.size()) & ~size_t{1};
      for (size_t i = 0; i < got; i++) {
        out[i] = static_cast<float>(std::clamp(static_cast<double>(ring_.samples[i]) * v, -1.0, 1.0));
      }
      ring_.samples.erase(ring_.samples.begin(), ring_.samples.begin() + static_cast<std::ptrdiff_t>(got));
      if (got == 0 && ring_.eof) {
        drained = true;
        return 0;
      }
    }
    ring_.cond.notify_all();
    if (got == 0) {
      // Starved: keep the device running on a short stretch of silence.
      got = std::min(frames, static_cast<size_t>(gapFrames())) * 2;
      std::fill(out, out + got, 0.0f);
      silence += static_cast<int64_t>(got / 2);
    }
    written += static_cast<int64_t>(got / 2);
    return static_cast<qint64>(got * sizeof(float));
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  int64_t gapFrames() const { return std::max<int64_t>(1, int64_t{rate} * kGap.count() / 1000); }

  ring& ring_;
  std::atomic<double>& volume_;
};

class qtOutput : public output {
 public:
  qtOutput(std::shared_ptr<stream> s, endHook ended, QAudioDevice device, nanoseconds buffer)
      : stream_(std::move(s)), ended_(std::move(ended)), device_(std::move(device)), buffer_(buffer) {
    rate_ = stream_->SampleRate();
    len_.store(stream_->Len());
    thread_ = std::make_unique<QThread>();
    ctx_ = std::make_unique<QObject>();
    ctx_->moveToThread(thread_.get());
    thread_->start();
    onThread([this] { setUp(); });
    reader_ = std::thread([this] { read(); });
  }

  ~qtOutput() override { Close(); }

  void Play() override {
    std::lock_guard lock(mu_);
    if (closed_) return;
    if (fallback_) return fallback_->Play();
    onThread([this] {
      if (!started_) {
        feed_->written = feed_->silence = 0;
        feed_->drained = false;
        sink_->start(feed_.get());
        if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
          startFailed_ = true;
          return;
        }
        started_ = true;
      } else {
        sink_->resume();
      }
    });
    if (startFailed_) {
      fallBack();
      return fallback_->Play();
    }
    running_ = true;
  }

  void Pause() override {
    std::lock_guard lock(mu_);
    if (closed_) return;
    if (fallback_) return fallback_->Pause();
    if (!running_) return;
    onThread([this] {
      base_ = positionOnThread();
      sink_->suspend();
    });
    running_ = false;
  }

  bool IsPlaying() override {
    std::lock_guard lock(mu_);
    if (fallback_) return fallback_->IsPlaying();
    return running_;
  }

  Error Seek(nanoseconds to) override {
    std::lock_guard lock(mu_);
    if (closed_) return {};
    if (fallback_) return fallback_->Seek(to);
    if (to < nanoseconds(0)) to = nanoseconds(0);
    int64_t frame = static_cast<int64_t>(static_cast<long double>(to.count()) * rate_ / 1e9L);
    Error err;
    {
      std::lock_guard streamLock(streamMu_);
      err = stream_->SetPosition(frame);
      if (!err) {
        len_.store(stream_->Len());
        std::lock_guard ringLock(ring_.mu);
        ring_.samples.clear();
        ring_.eof = false;
        ring_.seeks++;
      }
    }
    if (err) return err;
    ring_.cond.notify_all();
    bool resume = running_;
    onThread([this, to, resume] {
      // Restarting the sink drops what the device still holds of the old place.
      if (started_) sink_->stop();
      started_ = false;
      endRaised_ = false;
      base_ = to;
      if (resume) {
        feed_->written = feed_->silence = 0;
        feed_->drained = false;
        sink_->start(feed_.get());
        started_ = true;
      }
    });
    return {};
  }

  nanoseconds Position() override {
    std::lock_guard lock(mu_);
    if (fallback_) return fallback_->Position();
    if (closed_) return base_;
    nanoseconds p{0};
    onThread([&] { p = positionOnThread(); });
    return p;
  }

  int64_t Len() override { return len_.load(); }
  int SampleRate() override { return rate_; }

  void SetVolume(double volume) override {
    volume_.store(volume);
    std::shared_ptr<output> f;
    {
      std::lock_guard lock(fallbackMu_);
      f = fallbackShared_;
    }
    if (f) f->SetVolume(volume);
  }

  Error Close() override {
    std::lock_guard lock(mu_);
    if (closed_) return {};
    closed_ = true;
    if (thread_) {
      stopSink();
      thread_->quit();
      thread_->wait();
      ctx_.reset();
      thread_.reset();
    }
    ring_.close();
    if (fallback_) return fallback_->Close();
    // Closing the stream also wakes a read that waits for bytes.
    Error err = stream_->Close();
    if (reader_.joinable()) reader_.join();
    return err;
  }

 private:
  template <class F>
  void onThread(F&& f) {
    QMetaObject::invokeMethod(ctx_.get(), std::forward<F>(f), Qt::BlockingQueuedConnection);
  }

  // Stops the device and drops what fed it, on the sink's thread.
  void stopSink() {
    onThread([this] {
      timer_.reset();
      if (sink_) sink_->stop();
      sink_.reset();
      feed_.reset();
    });
  }

  // Runs on the sink's thread.
  void setUp() {
    QAudioFormat format;
    format.setSampleRate(rate_);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    sink_ = std::make_unique<QAudioSink>(device_, format);
    sink_->setBufferSize(static_cast<qsizetype>(static_cast<int64_t>(rate_) * kBytesPerFrame * buffer_.count() / 1'000'000'000));
    feed_ = std::make_unique<pullFeed>(ring_, volume_);
    feed_->rate = rate_;
    feed_->open(QIODevice::ReadOnly);
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(kCheckEvery);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { checkEnd(); });
    timer_->start();
  }

  // The device has played out everything it was given after the stream's end.
  void checkEnd() {
    if (!started_ || endRaised_ || !feed_->drained) return;
    auto p = positionOnThread();
    bool played = p >= base_ + framesToTime(feed_->written - feed_->silence, rate_);
    // A device whose clock stands still once it is idle would never report
    // the last stretch as played: a second without progress ends it too.
    if (p != lastCheck_) stillChecks_ = 0; else stillChecks_++;
    lastCheck_ = p;
    bool stuck = sink_->state() == QAudio::IdleState && stillChecks_ * kCheckEvery >= std::chrono::seconds(1);
    if (!played && !stuck) return;
    endRaised_ = true;
    if (ended_) ended_();
  }

  nanoseconds positionOnThread() {
    if (!started_ || !sink_) return base_;
    auto processed = nanoseconds(sink_->processedUSecs() * 1000);
    auto given = framesToTime(feed_->written, rate_);
    processed = std::min(processed, given);
    auto p = processed - framesToTime(feed_->silence, rate_);
    return base_ + std::max(p, nanoseconds(0));
  }

  void read() {
    std::vector<float> buf(static_cast<size_t>(std::max(rate_, 100) / 100) * 2);
    size_t limit = static_cast<size_t>(std::max(rate_, 100)) * 2 * static_cast<size_t>(kRing.count()) / 1000;
    for (;;) {
      uint64_t seeks;
      {
        std::unique_lock lock(ring_.mu);
        ring_.cond.wait(lock, [&] { return ring_.closed || (!ring_.eof && ring_.samples.size() < limit); });
        if (ring_.closed) return;
        seeks = ring_.seeks;
      }
      size_t count = 0;
      bool atEnd = false;
      {
        std::lock_guard streamLock(streamMu_);
        {
          std::lock_guard lock(ring_.mu);
          if (ring_.closed) return;
          if (ring_.seeks != seeks) continue;
        }
        auto r = stream_->Read(buf);
        if (r.ok()) count = *r; else atEnd = true;
        if (!r.ok() && !Is(r.error(), ErrEOF())) log::Printf("player: reading the song: %v", r.error());
        len_.store(stream_->Len());
        std::lock_guard lock(ring_.mu);
        if (ring_.seeks != seeks) continue;
        if (atEnd) ring_.eof = true;
        ring_.samples.insert(ring_.samples.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(count));
      }
    }
  }

  // The device would not start: go on without it, paced by the clock, from
  // where the stream's reading has got to. Caller holds mu_.
  void fallBack() {
    log::Printf("player: the sound device did not start; playing silently");
    stopSink();
    ring_.close();
    if (reader_.joinable()) reader_.join();
    auto f = std::make_shared<nullOutput>(stream_, ended_, systemNow, buffer_);
    f->SetVolume(volume_.load());
    f->Seek(base_);
    fallback_ = f;
    std::lock_guard lock(fallbackMu_);
    fallbackShared_ = f;
  }

  std::shared_ptr<stream> stream_;
  endHook ended_;
  QAudioDevice device_;
  nanoseconds buffer_;
  int rate_ = 0;
  std::atomic<int64_t> len_{0};
  std::atomic<double> volume_{1};

  // Lock order: mu_, then streamMu_, then ring_.mu. mu_ serialises the
  // caller-facing operations; streamMu_ keeps stream reads and seeks apart.
  std::mutex mu_;
  bool closed_ = false;    // guarded by mu_
  bool running_ = false;   // guarded by mu_
  bool startFailed_ = false;
  std::shared_ptr<output> fallback_;  // guarded by mu_
  std::mutex fallbackMu_;             // guards fallbackShared_, for SetVolume
  std::shared_ptr<output> fallbackShared_;
  std::mutex streamMu_;
  ring ring_;

  // Owned by the sink's thread once set up.
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<QObject> ctx_;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<pullFeed> feed_;
  std::unique_ptr<QTimer> timer_;
  bool started_ = false;
  bool endRaised_ = false;
  nanoseconds lastCheck_{-1};
  int stillChecks_ = 0;
  nanoseconds base_{0};  // stream position at the sink's last (re)start

  std::thread reader_;
};

class qtAudio : public audio {
 public:
  std::shared_ptr<output> Open(std::shared_ptr<stream> s, endHook ended) override {
    nanoseconds buffer = long_.load() ? nanoseconds(kLongLatency) : nanoseconds(kShortLatency);
    if (QCoreApplication::instance() != nullptr) {
      QAudioDevice device = QMediaDevices::defaultAudioOutput();
      if (!device.isNull()) return std::make_shared<qtOutput>(std::move(s), std::move(ended), device, buffer);
    }
    return std::make_shared<nullOutput>(std::move(s), std::move(ended), systemNow, buffer);
  }
  void SetLongLatency(bool on) override { long_.store(on); }

 private:
  std::atomic<bool> long_{false};
};

}  // namespace

std::shared_ptr<audio> DefaultAudio() { return std::make_shared<qtAudio>(); }

}  // namespace vozo::player

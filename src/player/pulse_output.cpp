// The sound device through the PulseAudio server (or any server speaking
// its protocol).
//
// Each output has a reader thread of its own that decodes the stream into a
// small ring and performs seeks, so neither the caller nor the server
// connection's thread ever waits for a download. The connection's thread
// moves samples from the ring into the server's buffer at absolute places
// of that buffer and keeps what it wrote. So the place the server reports
// as heard maps back to the stream exactly, and when the volume changes,
// what is queued but not heard yet is written again at the new volume: the
// server rewinds and replaces it, and a fade is heard when it is asked for,
// not a buffer later.
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "music/format.h"
#include "music/log.h"
#include "player/null_output.h"
#include "player/output.h"

namespace vozo::player {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

namespace {

constexpr int kBytesPerFrame = 8;  // two float32 channels
// How much decoded audio the reader keeps ready beyond the server's buffer.
constexpr std::chrono::milliseconds kRing{200};
// How often the server's buffer is topped up and the end looked for.
constexpr std::chrono::milliseconds kPump{10};
// What the server must hold before it starts playing, or resumes after
// running dry: small, so playback starts at once.
constexpr std::chrono::milliseconds kPrebuf{20};
// Kept of what was written before the heard place, for a late rewrite.
constexpr std::chrono::milliseconds kKeep{100};
// The longest a caller waits for the server to confirm a cork.
constexpr std::chrono::milliseconds kSettleLimit{500};

int64_t framesOf(nanoseconds t, int rate) {
  return static_cast<int64_t>(static_cast<long double>(t.count()) * rate / 1e9L);
}

nanoseconds timeOf(int64_t frames, int rate) {
  if (rate <= 0) return nanoseconds(0);
  return nanoseconds(static_cast<int64_t>(static_cast<long double>(frames) * 1e9L / rate));
}

// Holds the connection's loop lock for a scope.
class loopLock {
 public:
  explicit loopLock(pa_threaded_mainloop* m) : m_(m) { pa_threaded_mainloop_lock(m_); }
  ~loopLock() { pa_threaded_mainloop_unlock(m_); }
  loopLock(const loopLock&) = delete;
  loopLock& operator=(const loopLock&) = delete;

 private:
  pa_threaded_mainloop* m_;
};

// One connection to the server, shared by the outputs of one audio.
class connection {
 public:
  // None when no server answers.
  static std::shared_ptr<connection> make() {
    auto c = std::make_shared<connection>();
    c->loop = pa_threaded_mainloop_new();
    if (!c->loop) return nullptr;
    c->ctx = pa_context_new(pa_threaded_mainloop_get_api(c->loop), "Vozo Music");
    if (!c->ctx) return nullptr;
    pa_context_set_state_callback(
        c->ctx, [](pa_context*, void* m) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(m), 0); },
        c->loop);
    if (pa_context_connect(c->ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
    if (pa_threaded_mainloop_start(c->loop) < 0) return nullptr;
    c->started_ = true;
    loopLock lock(c->loop);
    for (;;) {
      auto st = pa_context_get_state(c->ctx);
      if (st == PA_CONTEXT_READY) return c;
      if (!PA_CONTEXT_IS_GOOD(st)) return nullptr;
      pa_threaded_mainloop_wait(c->loop);
    }
  }

  ~connection() {
    if (started_) pa_threaded_mainloop_stop(loop);
    if (ctx) {
      pa_context_set_state_callback(ctx, nullptr, nullptr);
      pa_context_disconnect(ctx);
      pa_context_unref(ctx);
    }
    if (loop) pa_threaded_mainloop_free(loop);
  }

  // Caller holds the loop lock.
  bool good() const { return pa_context_get_state(ctx) == PA_CONTEXT_READY; }

  pa_threaded_mainloop* loop = nullptr;
  pa_context* ctx = nullptr;

 private:
  bool started_ = false;
};

// What the reader thread hands over: decoded samples and finished seeks.
struct ring {
  std::mutex mu;                 // guards every field below
  std::condition_variable cond;  // on mu: room freed, a seek asked, or closing
  std::deque<float> samples;
  bool eof = false;              // the stream has been read to its end
  bool closed = false;
  // A seek asked of the reader, and the last one it finished.
  bool seekAsked = false;
  int64_t askedFrame = 0;
  bool seekDone = false;
  int64_t doneFrame = 0;
  Error seekErr;

  void close() {
    {
      std::lock_guard lock(mu);
      closed = true;
    }
    cond.notify_all();
  }
};

class pulseOutput : public output {
 public:
  // Made by `open`; null when the server refuses the stream.
  pulseOutput(std::shared_ptr<connection> conn, std::shared_ptr<stream> s, endHook ended, nanoseconds buffer)
      : conn_(std::move(conn)), stream_(std::move(s)), ended_(std::move(ended)), buffer_(buffer) {
    rate_ = stream_->SampleRate();
    len_.store(stream_->Len());
  }

  static std::shared_ptr<output> open(std::shared_ptr<connection> conn, std::shared_ptr<stream> s, endHook ended,
                                      nanoseconds buffer, const std::string& sink) {
    auto o = std::make_shared<pulseOutput>(std::move(conn), std::move(s), std::move(ended), buffer);
    if (!o->connect(sink)) {
      // The stream goes on to another output: this one leaves it open.
      loopLock lock(o->conn_->loop);
      o->disconnect();
      o->closed_ = true;
      return nullptr;
    }
    o->reader_ = std::thread([raw = o.get()] { raw->read(); });
    return o;
  }

  ~pulseOutput() override { Close(); }

  void Play() override {
    loopLock lock(conn_->loop);
    if (closed_ || running_) return;
    running_ = true;
    if (seeking_) return;  // starts once the stream has moved
    // What was queued before the pause was written at the fade's last
    // level; it is written again at the present volume.
    rewrite(heardFrame());
    cork(false);
  }

  void Pause() override {
    loopLock lock(conn_->loop);
    if (closed_ || !running_) return;
    running_ = false;
    if (seeking_) return;
    cork(true);
  }

  bool IsPlaying() override {
    loopLock lock(conn_->loop);
    return running_;
  }

  Error Seek(nanoseconds to) override {
    loopLock lock(conn_->loop);
    if (closed_) return {};
    if (to < nanoseconds(0)) to = nanoseconds(0);
    seekTo_ = to;
    if (!seeking_) {
      seeking_ = true;
      // Nothing of the old place is heard while the stream moves.
      if (running_) cork(true);
    }
    {
      std::lock_guard ringLock(ring_.mu);
      ring_.seekAsked = true;
      ring_.askedFrame = framesOf(to, rate_);
    }
    ring_.cond.notify_all();
    return {};
  }

  nanoseconds Position() override {
    loopLock lock(conn_->loop);
    if (seeking_) return seekTo_;
    if (closed_ || !pa_) return closedAt_;
    return positionAt(heardFrame());
  }

  int64_t Len() override { return len_.load(); }
  int SampleRate() override { return rate_; }

  void SetVolume(double volume) override { SetRamp(volumeRamp{volume, volume, nanoseconds(0), nanoseconds(0)}); }

  void SetRamp(const volumeRamp& r) override {
    loopLock lock(conn_->loop);
    auto now = steady_clock::now();
    auto start = now - r.elapsed;
    // The fader restates its ramp at every tick; only a new one is written.
    // A level that stands still is the same whenever it was set.
    const bool still = r.dur <= nanoseconds(0) && ramp_.dur <= nanoseconds(0);
    if (r.from == ramp_.from && r.to == ramp_.to && r.dur == ramp_.dur &&
        (still || std::chrono::abs(start - rampStart_) < std::chrono::milliseconds(2)))
      return;
    ramp_ = r;
    ramp_.elapsed = nanoseconds(0);
    rampStart_ = start;
    if (!closed_ && pa_ && !seeking_) rewrite(heardFrame());
  }

  Error Close() override {
    {
      loopLock lock(conn_->loop);
      if (closed_) return {};
      if (pa_ && !seeking_) closedAt_ = positionAt(heardFrame());
      closed_ = true;
      disconnect();
    }
    ring_.close();
    // Closing the stream also wakes a read that waits for bytes.
    Error err = stream_->Close();
    if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
    return err;
  }

 private:
  struct segment {
    int64_t dev;  // frame of the server's buffer
    int64_t pos;  // stream frame written there
  };

  // Makes the server's stream, corked. Returns false when refused.
  bool connect(const std::string& sink) {
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(std::max(rate_, 0)), 2};
    if (rate_ <= 0 || !pa_sample_spec_valid(&format)) {
      log::Printf("player: the sound server cannot play %d Hz", rate_);
      return false;
    }
    loopLock lock(conn_->loop);
    if (!conn_->good()) return false;
    pa_ = pa_stream_new(conn_->ctx, "Vozo Music", &format, nullptr);
    if (!pa_) return false;
    pa_stream_set_state_callback(
        pa_, [](pa_stream*, void* m) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(m), 0); },
        conn_->loop);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(framesOf(buffer_, rate_) * kBytesPerFrame);
    attr.prebuf = static_cast<uint32_t>(std::min<int64_t>(framesOf(kPrebuf, rate_), framesOf(buffer_, rate_)) *
                                        kBytesPerFrame);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
                                                PA_STREAM_NOT_MONOTONIC);
    if (pa_stream_connect_playback(pa_, sink.empty() ? nullptr : sink.c_str(), &attr, flags, nullptr, nullptr) <
        0) {
      disconnect();
      return false;
    }
    for (;;) {
      auto st = pa_stream_get_state(pa_);
      if (st == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(st)) {
        log::Printf("player: the sound server refused the stream: %s", pa_strerror(pa_context_errno(conn_->ctx)));
        disconnect();
        return false;
      }
      pa_threaded_mainloop_wait(conn_->loop);
    }
    pa_stream_set_state_callback(pa_, nullptr, nullptr);
    tick_ = pa_context_rttime_new(conn_->ctx, pa_rtclock_now(), &pulseOutput::onTick, this);
    return tick_ != nullptr;
  }

  // Caller holds the loop lock.
  void disconnect() {
    if (tick_) {
      pa_threaded_mainloop_get_api(conn_->loop)->time_free(tick_);
      tick_ = nullptr;
    }
    if (pa_) {
      pa_stream_set_state_callback(pa_, nullptr, nullptr);
      pa_stream_disconnect(pa_);
      pa_stream_unref(pa_);
      pa_ = nullptr;
    }
  }

  static void onTick(pa_mainloop_api*, pa_time_event* e, const struct timeval*, void* self) {
    auto* o = static_cast<pulseOutput*>(self);
    o->pump();
    pa_context_rttime_restart(o->conn_->ctx, e, pa_rtclock_now() + std::chrono::microseconds(kPump).count());
  }

  // The frame of the server's buffer being heard now. Caller holds the lock.
  int64_t heardFrame() {
    // A corked stream stands where its cork left it; the library would go
    // on counting from its last timing report.
    if (corked_) return heard_;
    // Nor does a stream move before the server starts playing it (it waits
    // for the device to take it, or for data after running dry).
    const pa_timing_info* ti = pa_stream_get_timing_info(pa_);
    if (!ti || !ti->playing) return heard_;
    return readHeard();
  }
  int64_t readHeard() {
    pa_usec_t t = 0;
    if (!pa_ || pa_stream_get_time(pa_, &t) < 0) return heard_;
    heard_ = static_cast<int64_t>(static_cast<long double>(t) * rate_ / 1e6L);
    return heard_;
  }

  // How far the server has taken what was written: its last report moved on
  // by the time since, while it plays. It runs ahead of the heard place by
  // the device's latency; what lies between is queued where a rewrite still
  // reaches it. Caller holds the lock.
  int64_t taken() {
    const pa_timing_info* ti = pa_stream_get_timing_info(pa_);
    if (!ti) return heard_;
    int64_t r = ti->read_index / kBytesPerFrame;
    if (ti->playing && !corked_)
      r += static_cast<int64_t>(static_cast<long double>(pa_timeval_age(&ti->timestamp)) * rate_ / 1e6L);
    return std::clamp(r, heard_, written_);
  }

  // The stream position of a frame of the server's buffer.
  nanoseconds positionAt(int64_t dev) const {
    dev = std::min(dev, written_);
    int64_t pos = 0;
    for (auto it = segs_.rbegin(); it != segs_.rend(); ++it) {
      if (it->dev <= dev) {
        pos = it->pos + (dev - it->dev);
        break;
      }
    }
    if (segs_.empty()) pos = dev;
    return timeOf(pos, rate_);
  }

  // The volume for a frame of the server's buffer, at the time it is heard.
  double gainAt(int64_t dev, int64_t heard, steady_clock::time_point now) const {
    auto when = now + timeOf(dev - heard, rate_);
    return ramp_.at(std::chrono::duration_cast<nanoseconds>(when - rampStart_));
  }

  // Writes kept frames [from, written_) of the server's buffer again at the
  // present volume. Caller holds the lock.
  void rewrite(int64_t from) {
    from = std::max(from, keptFrom_);
    if (!pa_ || from >= written_) return;
    auto now = steady_clock::now();
    int64_t heard = heard_;
    std::vector<float> out(static_cast<size_t>(written_ - from) * 2);
    for (int64_t d = from; d < written_; d++) {
      float g = static_cast<float>(gainAt(d, heard, now));
      size_t k = static_cast<size_t>(d - keptFrom_) * 2;
      size_t i = static_cast<size_t>(d - from) * 2;
      out[i] = std::clamp(kept_[k] * g, -1.0f, 1.0f);
      out[i + 1] = std::clamp(kept_[k + 1] * g, -1.0f, 1.0f);
    }
    pa_stream_write(pa_, out.data(), out.size() * sizeof(float), nullptr, from * kBytesPerFrame, PA_SEEK_ABSOLUTE);
  }

  // Corks or uncorks, and waits (briefly) until the server has done it, so
  // the heard place is settled. Caller holds the lock.
  void cork(bool on) {
    if (!pa_) return;
    settle(pa_stream_cork(pa_, on ? 1 : 0, nullptr, nullptr));
    corked_ = true;
    // The lock was let go while waiting: the output may have been closed.
    if (!pa_) return;
    if (on) {
      settle(pa_stream_update_timing_info(pa_, nullptr, nullptr));
      if (pa_) readHeard();
      return;
    }
    // The library counts on from its last timing report, which may be from
    // before the cork: the heard place stands still until a fresh one.
    auto* op = pa_stream_update_timing_info(
        pa_,
        [](pa_stream*, int, void* self) {
          auto* o = static_cast<pulseOutput*>(self);
          o->corked_ = false;
        },
        this);
    if (op) pa_operation_unref(op);
  }

  // Waits for an operation with the lock let go meanwhile, so the server's
  // answer can come in. Caller holds the lock.
  void settle(pa_operation* op) {
    if (!op) return;
    // The connection's own thread cannot wait for the server's answer.
    if (pa_threaded_mainloop_in_thread(conn_->loop)) {
      pa_operation_unref(op);
      return;
    }
    auto end = steady_clock::now() + kSettleLimit;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && steady_clock::now() < end) {
      pa_threaded_mainloop_unlock(conn_->loop);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      pa_threaded_mainloop_lock(conn_->loop);
    }
    pa_operation_unref(op);
  }

  // Takes in a finished seek, tops up the server's buffer from the ring and
  // raises the end. Runs on the connection's thread.
  void pump() {
    if (closed_ || !pa_) return;
    if (seeking_) {
      int64_t frame;
      Error err;
      {
        std::lock_guard ringLock(ring_.mu);
        if (!ring_.seekDone || ring_.seekAsked) return;
        ring_.seekDone = false;
        frame = ring_.doneFrame;
        err = ring_.seekErr;
      }
      seeking_ = false;
      int64_t heard = heardFrame();
      if (err) {
        log::Printf("player: seeking the song: %v", err);
      } else {
        // What the server holds of the old place is replaced from here.
        written_ = std::clamp(heard, keptFrom_, written_);
        kept_.resize(static_cast<size_t>(written_ - keptFrom_) * 2);
        while (!segs_.empty() && segs_.back().dev >= written_) segs_.pop_back();
        segs_.push_back({written_, frame});
        triggered_ = false;
        endRaised_ = false;
        drainedAt_ = {};
        still_ = 0;
      }
      if (running_) cork(false);
    }
    int64_t heard = heardFrame();
    int64_t want = framesOf(buffer_, rate_) - (written_ - taken());
    bool drained = false;
    if (want > 0) {
      std::vector<float> raw;
      {
        std::lock_guard ringLock(ring_.mu);
        size_t n = std::min(static_cast<size_t>(want) * 2, ring_.samples.size()) & ~size_t{1};
        raw.assign(ring_.samples.begin(), ring_.samples.begin() + static_cast<std::ptrdiff_t>(n));
        ring_.samples.erase(ring_.samples.begin(), ring_.samples.begin() + static_cast<std::ptrdiff_t>(n));
        drained = ring_.eof && ring_.samples.empty();
      }
      ring_.cond.notify_all();
      if (!raw.empty()) {
        auto now = steady_clock::now();
        std::vector<float> out(raw.size());
        for (size_t i = 0; i < raw.size(); i += 2) {
          float g = static_cast<float>(gainAt(written_ + static_cast<int64_t>(i / 2), heard, now));
          out[i] = std::clamp(raw[i] * g, -1.0f, 1.0f);
          out[i + 1] = std::clamp(raw[i + 1] * g, -1.0f, 1.0f);
        }
        pa_stream_write(pa_, out.data(), out.size() * sizeof(float), nullptr, written_ * kBytesPerFrame,
                        PA_SEEK_ABSOLUTE);
        kept_.insert(kept_.end(), raw.begin(), raw.end());
        if (segs_.empty()) segs_.push_back({written_, 0});
        written_ += static_cast<int64_t>(raw.size() / 2);
      }
    } else {
      std::lock_guard ringLock(ring_.mu);
      drained = ring_.eof && ring_.samples.empty();
    }
    // Drop what is long heard.
    int64_t keepFrom = std::min(heard, written_) - framesOf(kKeep, rate_);
    if (keepFrom > keptFrom_) {
      kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(keepFrom - keptFrom_) * 2);
      keptFrom_ = keepFrom;
    }
    while (segs_.size() > 1 && segs_[1].dev <= heard) segs_.pop_front();
    if (!drained || !running_) return;
    // The last stretch may be shorter than the server's start mark.
    if (!triggered_) {
      if (auto* op = pa_stream_trigger(pa_, nullptr, nullptr)) pa_operation_unref(op);
      triggered_ = true;
    }
    if (endRaised_) return;
    // Once the server has taken the last frame, it is heard after the
    // device's latency; the clock stops moving when the stream runs dry.
    const pa_timing_info* ti = pa_stream_get_timing_info(pa_);
    if (ti && ti->read_index >= written_ * kBytesPerFrame && !ti->playing) {
      auto now = steady_clock::now();
      if (drainedAt_ == steady_clock::time_point{}) drainedAt_ = now + std::chrono::microseconds(ti->sink_usec);
      if (now >= drainedAt_) heard_ = heard = written_;
    }
    // A server that never reports the last frames heard: a second without
    // progress ends the song too.
    still_ = heard == lastHeard_ ? still_ + 1 : 0;
    lastHeard_ = heard;
    if (heard < written_ && still_ * kPump < std::chrono::seconds(1)) return;
    endRaised_ = true;
    if (ended_) ended_();
  }

  void read() {
    std::vector<float> buf(static_cast<size_t>(std::max(rate_, 100) / 100) * 2);
    const size_t limit = static_cast<size_t>(std::max(rate_, 100)) * 2 * static_cast<size_t>(kRing.count()) / 1000;
    std::unique_lock lock(ring_.mu);
    for (;;) {
      ring_.cond.wait(lock, [&] {
        return ring_.closed || ring_.seekAsked || (!ring_.eof && ring_.samples.size() < limit);
      });
      if (ring_.closed) return;
      if (ring_.seekAsked) {
        int64_t frame = ring_.askedFrame;
        ring_.seekAsked = false;
        lock.unlock();
        Error err = stream_->SetPosition(frame);
        len_.store(stream_->Len());
        lock.lock();
        if (!err) {
          ring_.samples.clear();
          ring_.eof = false;
        }
        ring_.seekDone = true;
        ring_.doneFrame = frame;
        ring_.seekErr = err;
        continue;
      }
      lock.unlock();
      auto r = stream_->Read(buf);
      if (!r.ok() && !Is(r.error(), ErrEOF())) log::Printf("player: reading the song: %v", r.error());
      len_.store(stream_->Len());
      lock.lock();
      if (ring_.seekAsked) continue;  // read from the old place
      if (!r.ok()) {
        ring_.eof = true;
        continue;
      }
      ring_.samples.insert(ring_.samples.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(*r));
    }
  }

  std::shared_ptr<connection> conn_;
  std::shared_ptr<stream> stream_;
  endHook ended_;
  nanoseconds buffer_;
  int rate_ = 0;
  std::atomic<int64_t> len_{0};

  // Guarded by the connection's loop lock. Lock order: the loop lock, then
  // ring_.mu.
  pa_stream* pa_ = nullptr;
  pa_time_event* tick_ = nullptr;
  bool closed_ = false;
  bool running_ = false;
  bool seeking_ = false;         // the reader is moving the stream; corked meanwhile
  bool corked_ = true;           // or not yet told where an uncorked stream is
  nanoseconds seekTo_{0};
  nanoseconds closedAt_{0};
  volumeRamp ramp_;
  steady_clock::time_point rampStart_{};
  int64_t written_ = 0;          // frames of the server's buffer written
  int64_t heard_ = 0;            // the last heard frame read
  std::deque<float> kept_;       // unscaled samples of frames [keptFrom_, written_)
  int64_t keptFrom_ = 0;
  std::deque<segment> segs_;     // where each stretch of the stream went
  bool triggered_ = false;
  bool endRaised_ = false;
  steady_clock::time_point drainedAt_{};  // when the last frame is heard
  int64_t lastHeard_ = -1;
  int still_ = 0;

  ring ring_;
  std::thread reader_;
};

class pulseAudio : public audio {
 public:
  explicit pulseAudio(std::string sink) : sink_(std::move(sink)) {}

  std::shared_ptr<output> Open(std::shared_ptr<stream> s, endHook ended) override {
    nanoseconds buffer = long_.load() ? nanoseconds(kLongLatency) : nanoseconds(kShortLatency);
    if (auto conn = live()) {
      if (auto o = pulseOutput::open(conn, s, ended, buffer, sink_)) return o;
    }
    return std::make_shared<nullOutput>(std::move(s), std::move(ended), systemNow, buffer);
  }
  void SetLongLatency(bool on) override { long_.store(on); }

 private:
  // The connection, made again when the server went away.
  std::shared_ptr<connection> live() {
    std::lock_guard lock(mu_);
    if (conn_) {
      bool good;
      {
        loopLock l(conn_->loop);
        good = conn_->good();
      }
      if (good) return conn_;
      conn_.reset();
    }
    conn_ = connection::make();
    return conn_;
  }

  std::string sink_;
  std::atomic<bool> long_{false};
  std::mutex mu_;  // guards conn_
  std::shared_ptr<connection> conn_;
};

}  // namespace

std::shared_ptr<audio> DefaultAudio() { return std::make_shared<pulseAudio>(std::string()); }

std::shared_ptr<audio> DeviceAudio(std::string sink) { return std::make_shared<pulseAudio>(std::move(sink)); }

}  // namespace vozo::player

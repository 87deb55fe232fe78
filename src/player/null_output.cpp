#include "player/null_output.h"

#include <algorithm>

#include "music/log.h"

namespace vozo::player {

using std::chrono::nanoseconds;

namespace {
// How often the reading thread looks at the clock.
constexpr std::chrono::milliseconds kPace{4};
// A read this slow has starved the device.
constexpr std::chrono::milliseconds kSlowRead{20};
}  // namespace

nullOutput::nullOutput(std::shared_ptr<stream> s, endHook ended, Clock now, nanoseconds buffer, Clock readClock)
    : stream_(std::move(s)),
      ended_(std::move(ended)),
      now_(std::move(now)),
      readClock_(std::move(readClock)),
      buffer_(buffer) {
  rate_ = stream_->SampleRate();
  len_.store(stream_->Len());
  thread_ = std::thread([this] { run(); });
}

nullOutput::~nullOutput() { Close(); }

nanoseconds nullOutput::framesToTime(int64_t frames) const {
  if (rate_ <= 0) return nanoseconds(0);
  return nanoseconds(static_cast<int64_t>(static_cast<long double>(frames) * 1e9L / rate_));
}

nanoseconds nullOutput::positionLocked(timePoint t) const {
  if (seeking_) return seekTo_;
  nanoseconds p = anchorPos_;
  if (running_) p += std::chrono::duration_cast<nanoseconds>(t - anchorAt_);
  // The audible position never passes what was read: a starved device waits.
  return std::min(p, framesToTime(readFrames_));
}

void nullOutput::Play() {
  {
    std::lock_guard lock(mu_);
    if (closed_ || running_) return;
    running_ = true;
    anchorAt_ = now_();
  }
  cond_.notify_all();
}

void nullOutput::Pause() {
  std::lock_guard lock(mu_);
  if (!running_) return;
  anchorPos_ = positionLocked(now_());
  running_ = false;
}

bool nullOutput::IsPlaying() {
  std::lock_guard lock(mu_);
  return running_;
}

nanoseconds nullOutput::Position() {
  std::lock_guard lock(mu_);
  return positionLocked(now_());
}

Error nullOutput::Seek(nanoseconds to) {
  if (to < nanoseconds(0)) to = nanoseconds(0);
  {
    std::lock_guard lock(mu_);
    if (closed_) return {};
    seekTo_ = to;
    seekAsked_ = true;
    seeking_ = true;
    seeks_++;
  }
  cond_.notify_all();
  return {};
}

// Moves the stream on the output's thread, which may wait for a download.
void nullOutput::seek(std::unique_lock<std::mutex>& lock) {
  seekAsked_ = false;
  nanoseconds to = seekTo_;
  int64_t frame = static_cast<int64_t>(static_cast<long double>(to.count()) * rate_ / 1e9L);
  lock.unlock();
  Error err = stream_->SetPosition(frame);
  len_.store(stream_->Len());
  lock.lock();
  if (seekAsked_ || closed_) return;  // a newer seek, or the end
  seeking_ = false;
  if (err) {
    log::Printf("player: seeking the song: %v", err);
    return;
  }
  readFrames_ = frame;
  anchorPos_ = framesToTime(frame);
  anchorAt_ = now_();
  eof_ = false;
  endRaised_ = false;
}

Error nullOutput::Close() {
  {
    std::lock_guard lock(mu_);
    if (closed_) return {};
    closed_ = true;
    running_ = false;
  }
  cond_.notify_all();
  // Closing the stream also wakes a read that waits for bytes.
  Error err = stream_->Close();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return err;
}

void nullOutput::run() {
  std::vector<float> buf(static_cast<size_t>(std::max(rate_, 100) / 100) * 2);
  std::unique_lock lock(mu_);
  while (!closed_) {
    if (seekAsked_) {
      seek(lock);
      continue;
    }
    if (!running_) {
      cond_.wait(lock);
      continue;
    }
    auto t = now_();
    if (eof_) {
      if (!endRaised_ && positionLocked(t) >= framesToTime(readFrames_)) {
        endRaised_ = true;
        lock.unlock();
        if (ended_) ended_();
        lock.lock();
        continue;
      }
      cond_.wait_for(lock, kPace);
      continue;
    }
    if (framesToTime(readFrames_) - positionLocked(t) >= buffer_) {
      cond_.wait_for(lock, kPace);
      continue;
    }
    uint64_t seeks = seeks_;
    auto readStart = readClock_();
    lock.unlock();
    size_t count = 0;
    bool atEnd = false;
    {
      auto r = stream_->Read(buf);
      if (r.ok()) count = *r; else atEnd = true;
      len_.store(stream_->Len());
    }
    lock.lock();
    if (seeks != seeks_) continue;  // a seek came between the read and now
    if (atEnd) {
      eof_ = true;
      continue;
    }
    auto after = now_();
    // After a read slow enough to starve the device, audible time resumes
    // from what had been read rather than jumping ahead. Slowness is time
    // spent reading on the read clock, apart from the clock that paces the
    // output: a test's pacing clock jumps while reads run, and whether a jump
    // lands inside a read is chance, not starving.
    nanoseconds readTime = framesToTime(readFrames_);
    bool slow = readClock_() - readStart >= kSlowRead;
    if (running_ && slow &&
        anchorPos_ + std::chrono::duration_cast<nanoseconds>(after - anchorAt_) > readTime) {
      anchorPos_ = readTime;
      anchorAt_ = after;
    }
    readFrames_ += static_cast<int64_t>(count / 2);
  }
}

std::shared_ptr<output> nullAudio::Open(std::shared_ptr<stream> s, endHook ended) {
  return std::make_shared<nullOutput>(std::move(s), std::move(ended), now_,
                                      long_.load() ? nanoseconds(kLongLatency) : nanoseconds(kShortLatency),
                                      readClock_);
}

}  // namespace vozo::player

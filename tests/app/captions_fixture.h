// The captions over a real player on the null output: episodes of a fake
// source play generated WAV files (or a loopback address), and the speech
// calls are fakes the test scripts: a recogniser whose every run waits for
// the test's steps, and a download the test drives.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/captions.h"
#include "app/core/transcript.h"
#include "app_fixture.h"
#include "music/http_client.h"
#include "player/player.h"
#include "support/fake_source.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;
using speech::Duration;

// Mono 16-bit PCM at 8 kHz: `seconds` of silence. With `streamed`, the
// data chunk gives no length, as a live recording's does.
inline std::string silentWav(int seconds, bool streamed = false) {
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const uint32_t bytes = static_cast<uint32_t>(seconds) * 16000;
  std::string w = "RIFF";
  le(w, streamed ? 0 : 36 + bytes, 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, 1, 2);
  le(w, 8000, 4);
  le(w, 16000, 4);
  le(w, 2, 2);
  le(w, 16, 2);
  w += "data";
  le(w, streamed ? 0 : bytes, 4);
  w.append(bytes, '\0');
  return w;
}

// A source of episodes: each id streams from the address the test set.
// While `hold` is set, streams wait for `release`.
class EpisodeSource : public vozo::testing::FakeSource {
 public:
  EpisodeSource() : FakeSource("pods", {"shows"}) {}
  void serve(const std::string& id, const std::string& url) {
    std::lock_guard l(mu_);
    urls_[id] = url;
  }
  // Serves `wav` as the episode's stream over loopback: the player refuses a
  // file address from any source but the local library. An episode served
  // already keeps its first sound.
  void serveWav(const std::string& id, std::string wav) {
    std::lock_guard l(mu_);
    if (urls_.count(id)) return;
    if (!files_) files_ = std::make_unique<testkit::LoopbackServer>();
    files_->Serve("/" + id + ".wav", std::move(wav), "audio/wav");
    urls_[id] = files_->Url("/" + id + ".wav");
  }
  void holdStreams() {
    std::lock_guard l(mu_);
    held_ = true;
  }
  void releaseStreams() {
    {
      std::lock_guard l(mu_);
      held_ = false;
    }
    cv_.notify_all();
  }
  int streams() {
    std::lock_guard l(mu_);
    return asked_;
  }
  Result<music::Stream> Stream(const std::string& id, const std::string& quality) override {
    std::unique_lock l(mu_);
    ++asked_;
    cv_.wait(l, [&] { return !held_; });
    music::Stream s;
    s.URL = urls_[id];
    s.Type = "wav";
    s.Quality = quality;
    return s;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, std::string> urls_;
  bool held_ = false;
  int asked_ = 0;
  std::unique_ptr<testkit::LoopbackServer> files_;
};

// The speech module the test scripts. Every run waits for steps the test
// gives (hear up to a moment, say a segment, finish) or for its cancel.
struct FakeSpeech {
  struct step {
    enum kind { hear, say, finish } k = hear;
    Duration at{};
    speech::Segment seg;
    Error err;
  };

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> events;  // "make", "run", "cancelled", "end", "close", "remove"
  std::vector<captionGap> runs;
  std::deque<step> steps;
  bool installed = true;
  Error makeError;
  int makes = 0;
  // The download: progress reports and the answer; with `downloadWaits`,
  // it waits for its cancel.
  std::vector<std::pair<int64_t, int64_t>> reports;
  Error downloadError;
  bool downloadWaits = false;
  bool downloadStarted = false;

  void log(std::string e) {
    std::lock_guard l(mu);
    events.push_back(std::move(e));
    cv.notify_all();
  }
  void give(step s) {
    {
      std::lock_guard l(mu);
      steps.push_back(std::move(s));
    }
    cv.notify_all();
  }
  void hear(Duration at) { give({step::hear, at, {}, {}}); }
  void say(Duration from, Duration to, std::string text) { give({step::say, {}, {from, to, std::move(text)}, {}}); }
  void finish(Error err = {}) { give({step::finish, {}, {}, std::move(err)}); }
  std::vector<captionGap> runList() {
    std::lock_guard l(mu);
    return runs;
  }
  std::vector<std::string> eventList() {
    std::lock_guard l(mu);
    return events;
  }
  int count(const std::string& e) {
    std::lock_guard l(mu);
    return static_cast<int>(std::count(events.begin(), events.end(), e));
  }

  class recogniser : public transcriber {
   public:
    explicit recogniser(FakeSpeech& s) : s_(s) {}
    Error Transcribe(const http::CancelToken& cancel, speech::Source& source, Duration from, Duration until,
                     const speech::Recognizer::OnSegment& onSegment,
                     const speech::Recognizer::OnProgress& onProgress) override {
      // The reader is placed at `from`: reading works.
      std::vector<float> buf(160);
      (void)source.Read(buf);
      {
        std::lock_guard l(s_.mu);
        s_.runs.push_back({from, until});
        s_.events.push_back("run");
        s_.cv.notify_all();
      }
      for (;;) {
        std::unique_lock l(s_.mu);
        // Cancels come from another thread without a wake-up: look again
        // every little while.
        s_.cv.wait_for(l, 2ms, [&] { return !s_.steps.empty() || cancel.Cancelled(); });
        if (cancel.Cancelled()) {
          s_.events.push_back("cancelled");
          return http::ErrCancelled();
        }
        if (s_.steps.empty()) continue;
        step st = s_.steps.front();
        s_.steps.pop_front();
        l.unlock();
        if (st.k == step::hear) onProgress(st.at);
        if (st.k == step::say) onSegment(st.seg);
        if (st.k == step::finish) {
          s_.log("end");
          return st.err;
        }
      }
    }
    void Close() override { s_.log("close"); }

   private:
    FakeSpeech& s_;
  };

  // Puts these calls into the captions.
  void attach(Captions& c) {
    c.speech.Available = [] { return true; };
    c.speech.Installed = [this](const std::filesystem::path&) {
      std::lock_guard l(mu);
      return installed;
    };
    c.speech.NewRecognizer = [this](const std::filesystem::path&) -> Result<std::unique_ptr<transcriber>> {
      std::lock_guard l(mu);
      ++makes;
      events.push_back("make");
      if (makeError) return makeError;
      return std::unique_ptr<transcriber>(std::make_unique<recogniser>(*this));
    };
    c.speech.Remove = [this](const std::filesystem::path&) {
      log("remove");
      return Error{};
    };
    c.speech.Download = [this](const http::CancelToken& cancel, const std::filesystem::path&,
                               const speech::DownloadProgress& progress) {
      std::vector<std::pair<int64_t, int64_t>> r;
      {
        std::lock_guard l(mu);
        r = reports;
        downloadStarted = true;
      }
      cv.notify_all();
      for (auto [done, total] : r) progress(done, total);
      std::unique_lock l(mu);
      if (downloadWaits) {
        while (!cancel.Cancelled()) cv.wait_for(l, 2ms);
        return http::ErrCancelled();
      }
      return downloadError;
    };
  }
};

}  // namespace vozo::app::testing

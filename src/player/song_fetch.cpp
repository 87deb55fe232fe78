#include "player/song_fetch.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "music/fetch.h"
#include "music/http_client.h"
#include "music/url.h"
#include "player/download.h"

namespace vozo::player {

namespace {

// Watches a fetch: cancels it when its owner asks, or when no bytes came
// for the stall limit (a server that stops sending would otherwise hold the
// song, its readers and its part file forever).
class stallWatch {
 public:
  stallWatch(http::CancelToken token, std::chrono::milliseconds stall, const std::atomic<bool>* cancelled)
      : token_(std::move(token)), stall_(stall), cancelled_(cancelled), last_(clock::now()),
        thread_([this] { watch(); }) {}
  ~stallWatch() {
    {
      std::lock_guard lk(mu_);
      over_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void touch() {
    std::lock_guard lk(mu_);
    last_ = clock::now();
  }
  bool stalled() {
    std::lock_guard lk(mu_);
    return stalled_;
  }

 private:
  using clock = std::chrono::steady_clock;
  void watch() {
    // The owner's cancel flag is looked at this often.
    constexpr auto kTick = std::chrono::milliseconds(20);
    std::unique_lock lk(mu_);
    while (!over_) {
      cv_.wait_for(lk, kTick);
      if (over_) break;
      if (cancelled_ && cancelled_->load()) {
        token_.Cancel();
        break;
      }
      if (clock::now() - last_ > stall_) {
        stalled_ = true;
        token_.Cancel();
        break;
      }
    }
  }

  http::CancelToken token_;
  const std::chrono::milliseconds stall_;
  const std::atomic<bool>* cancelled_;
  std::mutex mu_;  // guards the fields below
  std::condition_variable cv_;
  clock::time_point last_;
  bool over_ = false;
  bool stalled_ = false;
  std::thread thread_;  // last: starts once the rest is set
};

const http::Client& plainClient() {
  // No overall time limit: a song takes as long as it takes; the stall
  // limit catches a server that went quiet.
  static const http::Client client;
  return client;
}

}  // namespace

Error fetchSong(const songFetch& f) {
  auto url = http::ParseUrl(f.url);
  if (!url.ok()) return url.error();
  const http::Client client = music::HeadersStay(plainClient(), url->Hostname(), f.headers);
  const Error stop = Error::New("player: fetch stopped");

  http::Request req;
  req.url = f.url;
  req.headers.Set("User-Agent", std::string(music::kUserAgent));
  for (const auto& [name, value] : f.headers) req.headers.Set(name, value);
  stallWatch watch(req.cancel, f.stall, f.cancelled);
  req.onResponse = [&](const http::Response& r) -> Error {
    watch.touch();
    return f.status(r.status, r.statusText) ? Error() : stop;
  };
  req.onBody = [&](std::string_view chunk) -> Error {
    watch.touch();
    return f.body(std::span(chunk.data(), chunk.size())) ? Error() : stop;
  };
  auto res = client.Do(req);
  if (watch.stalled()) return ErrStalled();
  if (!res.ok()) {
    if (Is(res.error(), stop)) return {};
    return res.error();
  }
  return {};
}

}  // namespace vozo::player

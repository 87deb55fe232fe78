// The artwork cache: every picture the interface shows goes through it.
// A view asks by key and gets at once what the cache holds, or nothing
// while the picture is fetched, decoded, shrunk and colour-analysed in the
// background; then the watchers of the key are told once.
//
// Keys: an image address, optionally "#" and the size in pixels of the
// square the view draws, optionally "#backdrop" for the 48 × 48 blurred
// variant. Entries beyond the size limit are evicted, least recently used
// first, down to three quarters of it; an evicted entry a view still holds
// comes back without a new fetch.
//
// Every member function runs on the UI thread.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "music/result.h"

namespace vozo::app {

// A decoded bitmap that can give up its pixels and make them again from the
// encoded bytes it keeps. Safe on any thread.
class Bitmap {
 public:
  Bitmap(QImage pixels, QByteArray encoded);
  // The pixels, decoded again when they were released.
  QImage image() const;
  QSize size() const { return size_; }
  const QByteArray& encoded() const { return encoded_; }
  // Drops the CPU-side pixels; holders of image() keep their copies.
  void release() const;
  bool released() const;

 private:
  QByteArray encoded_;
  QSize size_;
  mutable std::mutex mu_;  // guards pixels_
  mutable QImage pixels_;
};

// One cached result; never changed after it is stored, except `used`.
struct Artwork {
  std::shared_ptr<const Bitmap> bmp;  // none when failed
  QImage backdrop;                    // the 48 × 48 blurred variant, "#backdrop" keys only
  QColor tint;
  bool failed = false;
  mutable std::chrono::steady_clock::time_point used;
  int64_t size = 0;  // counted against the limit
};
using ArtworkPtr = std::shared_ptr<const Artwork>;

// (address, size) of a key: the text after the last "#" when it is a
// decimal integer, else (key, 0).
std::pair<std::string, int> splitSized(std::string_view key);

// Pixels being decoded at once. Safe on any thread.
class PixelBudget {
 public:
  explicit PixelBudget(int64_t size) : free_(size), size_(size) {}
  // Takes min(pixels, size), waiting while fewer are free; returns what it took.
  int64_t take(int64_t pixels);
  void give(int64_t pixels);

 private:
  std::mutex mu_;  // guards free_
  std::condition_variable changed_;
  int64_t free_;
  const int64_t size_;
};

struct ArtLimits {
  int jobs = 4;                               // fetch-and-decode bodies at once
  int64_t pixels = int64_t{12} << 20;         // the pixel budget
  int64_t size = int64_t{24} << 20;           // what the entries may count
  std::chrono::milliseconds release{500};     // until a stored bitmap drops its pixels
  int64_t tidyPixels = int64_t{16} << 20;     // decoded pixels before memory is handed back
  std::chrono::milliseconds tidyAfter{3000};  // quiet time before that
};

class ArtCache : public QObject {
  Q_OBJECT
 public:
  // Queues a function on the UI thread.
  using Post = std::function<void(std::function<void()>)>;
  // Reads an image address into bytes; called on worker threads.
  using Fetcher = std::function<Result<std::string>(std::string_view)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Called with each artwork for a watched key, once, on the UI thread.
  using Arrived = std::function<void(const ArtworkPtr&)>;

  ArtCache(Post post, Fetcher fetch, ArtLimits limits = {}, Clock now = &std::chrono::steady_clock::now,
           QObject* parent = nullptr);
  // Waits for the jobs in flight.
  ~ArtCache() override;

  // The artwork for the key, or none while it loads (and for an empty
  // address, which starts nothing). When none, `arrived` is called once when
  // it is stored, unless `context` is destroyed first.
  ArtworkPtr watch(std::string_view key, bool backdrop, QObject* context, Arrived arrived);
  // The artwork for the key, starting its load when needed; never waits.
  ArtworkPtr get(std::string_view key, bool backdrop);
  // When a stored bitmap has let its pixels go: makes them again in the
  // background, calls `arrived` on the UI thread unless `context` is
  // destroyed first, and lets them go again later; true. False, doing
  // nothing, when the pixels are at hand.
  bool decodeAgain(const ArtworkPtr& art, QObject* context, Arrived arrived);

  // What the entries count, and how many there are; for tests and figures.
  int64_t total() const { return total_; }
  size_t entries() const { return art_.size(); }
  // Evicted entries whose weak reference is kept.
  size_t evicted() const { return gone_.size(); }
  // Jobs (address-with-size) in flight.
  size_t jobsInFlight() const { return loads_.size(); }
  // Pixels decoded since memory was last handed back.
  int64_t decoded() const { return decoded_; }

 private:
  struct Source;
  struct Load;

  void add(const std::string& key, std::shared_ptr<Artwork> artwork);
  std::shared_ptr<Load> hold(const std::string& sized);
  void load(const std::shared_ptr<Load>& job);
  void complete(const std::string& key, bool backdrop, const std::shared_ptr<Load>& job, QImage blurred);
  void tidyUp();

  Post post_;
  Fetcher fetch_;
  ArtLimits limits_;
  Clock now_;

  std::unordered_map<std::string, std::shared_ptr<Artwork>> art_;
  struct Watcher {
    QPointer<QObject> context;
    Arrived arrived;
  };
  std::unordered_map<std::string, std::vector<Watcher>> sigs_;
  std::unordered_map<std::string, std::weak_ptr<Artwork>> gone_;
  std::set<std::string> busy_;
  std::unordered_map<std::string, std::shared_ptr<Load>> loads_;
  std::unordered_map<std::string, std::shared_ptr<Source>> sources_;
  int64_t total_ = 0;
  int64_t decoded_ = 0;

  std::counting_semaphore<> sem_;
  PixelBudget pixels_;
  QTimer tidy_;
  QThreadPool pool_;
};

}  // namespace vozo::app

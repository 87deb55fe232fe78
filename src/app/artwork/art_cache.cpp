/*
 * Serves covers by key, an address with an optional size, and holds them under a byte limit. A
 * miss in get() queues a pool job and returns null; load() fetches and decodes there, then
 * complete() runs on the UI thread, stores the result through add() and calls those registered by
 * watch(). The maps and counts belong to the UI thread, while pool threads work on the shared
 * jobs, sources and bitmaps. Decoded pixels are dropped after a delay, and decodeAgain() rebuilds
 * them from the encoded bytes.
 */
#include "app/artwork/art_cache.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "app/artwork/art_picture.h"
#include "music/fetch.h"

namespace vozo::app {
namespace {

// Added to the full key, size included, so a cover and its blurred variant are cached, awaited and
// evicted separately while sharing one Load.
constexpr std::string_view kBackdrop = "#backdrop";
// The blurred variant's pixels, 48 × 48 × 4 bytes.
constexpr int64_t kBackdropBytes = 48 * 48 * 4;

}  // namespace

// size_ must be declared before pixels_: members are set in declared order, and the size has to be
// read before the move empties the image.
Bitmap::Bitmap(QImage pixels, QByteArray encoded)
    : encoded_(std::move(encoded)), size_(pixels.size()), pixels_(std::move(pixels)) {}

// Decodes again if the pixels were released. The lock is held throughout, so a second caller waits
// and shares the result. A failed decode returns a null image and is tried again on the next call.
QImage Bitmap::image() const {
  std::lock_guard lock(mu_);
  if (pixels_.isNull()) {
    if (auto decoded = decodeImage(encoded_)) pixels_ = std::move(*decoded);
  }
  return pixels_;
}

// Images already handed out share the pixels by reference count and stay valid; only this object's
// hold ends.
void Bitmap::release() const {
  std::lock_guard lock(mu_);
  pixels_ = QImage();
}

bool Bitmap::released() const {
  std::lock_guard lock(mu_);
  return pixels_.isNull();
}

// Splits "a.jpg#300" into "a.jpg" and 300. A tail that is not a whole number belongs to the
// address: "a.jpg#top" comes back whole with size 0.
std::pair<std::string, int> splitSized(std::string_view key) {
  const size_t hash = key.rfind('#');
  if (hash == std::string_view::npos) return {std::string(key), 0};
  std::string_view tail = key.substr(hash + 1);
  std::string_view digits = tail;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {std::string(key), 0};
  }
  // from_chars reads a minus sign but rejects a plus.
  if (tail.front() == '+') tail.remove_prefix(1);
  int size = 0;
  const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), size);
  // A number too large for int also leaves the key whole.
  if (ec != std::errc() || end != tail.data() + tail.size()) return {std::string(key), 0};
  return {std::string(key.substr(0, hash)), size};
}

// Blocks until enough of the budget is free. A picture larger than the whole budget asks for all
// of it, as it would otherwise wait forever: with a budget of 40, one of 60 takes 40. The caller
// must give back the returned amount, not the one it asked for.
int64_t PixelBudget::take(int64_t pixels) {
  const int64_t want = std::min(pixels, size_);
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return free_ >= want; });
  free_ -= want;
  return want;
}

void PixelBudget::give(int64_t pixels) {
  {
    std::lock_guard lock(mu_);
    free_ += pixels;
  }
  // Wakes all waiters because they want different amounts; a single one woken might still not fit
  // while another would.
  changed_.notify_all();
}

// One fetch address, shared by every size of the same picture.
struct ArtCache::Source {
  std::string url;
  // The first job to get here fetches; the others block until data or err is set.
  std::once_flag once;
  std::string data;
  Error err;
  int n = 0;  // jobs using it; UI thread
};

// One fetch-and-decode job for one address-with-size, shared by its plain
// and "#backdrop" keys. Written once by the job body, read after the post.
struct ArtCache::Load {
  std::string sized;
  std::once_flag once;
  std::shared_ptr<Source> src;
  std::shared_ptr<const Bitmap> bmp;
  // Kept for the blur of a backdrop key, and dropped once the last key has completed.
  QImage img;
  QColor tint;
  int64_t size = 0;
  Error err;
  int n = 0;           // keys waiting; UI thread
  int64_t pixels = 0;  // decoded, not yet counted in `decoded_`
};

ArtCache::ArtCache(Post post, Fetcher fetch, ArtLimits limits, Clock now, QObject* parent)
    : QObject(parent),
      post_(std::move(post)),
      fetch_(fetch ? std::move(fetch) : Fetcher(&music::Fetch)),
      limits_(limits),
      now_(std::move(now)),
      sem_(std::max(1, limits.jobs)),
      pixels_(limits.pixels) {
  // Keys queue in the pool beyond the jobs the semaphore lets run; a few more
  // threads than jobs let a key that waits on another's decode not hold up
  // the queue.
  pool_.setMaxThreadCount(std::max(1, limits.jobs) + 2);
  tidy_.setSingleShot(true);
  connect(&tidy_, &QTimer::timeout, this, [this] {
    // With jobs in flight the next completion starts the timer again.
    if (!loads_.empty()) return;
    decoded_ = 0;
    // Hands freed heap memory back to the system, on a pool thread because it can take a while.
    pool_.start([] { malloc_trim(0); });
  });
}

// Pool jobs use this object directly, so they must end first. Results posted but not yet run find
// their QPointer empty and do nothing.
ArtCache::~ArtCache() { pool_.waitForDone(); }

// Either returns the picture and never calls arrived, or returns null and calls it once the job
// completes, for failures too. A key without an address gives null and no call.
ArtworkPtr ArtCache::watch(std::string_view key, bool backdrop, QObject* context, Arrived arrived) {
  if (splitSized(key).first.empty()) return nullptr;
  if (ArtworkPtr found = get(key, backdrop)) return found;
  std::string full(key);
  if (backdrop) full += kBackdrop;
  sigs_[full].push_back({context, std::move(arrived)});
  return nullptr;
}

ArtworkPtr ArtCache::get(std::string_view key, bool backdrop) {
  if (splitSized(key).first.empty()) return nullptr;
  std::string full(key);
  if (backdrop) full += kBackdrop;
  const auto now = now_();
  if (auto it = art_.find(full); it != art_.end()) {
    it->second->used = now;
    return it->second;
  }
  if (auto it = gone_.find(full); it != gone_.end()) {
    if (std::shared_ptr<Artwork> back = it->second.lock()) {
      // Erased before add(), which may itself change gone_ and even put this key back.
      gone_.erase(it);
      back->used = now;
      add(full, back);
      return back;
    }
  }
  // One job per full key: asking again while it runs returns null and queues nothing.
  if (busy_.insert(full).second) {
    std::shared_ptr<Load> job = hold(std::string(key));
    // The blur may read job->img here because this key is still counted in the job, and the image
    // is cleared only after the last key completes.
    pool_.start([this, self = QPointer<ArtCache>(this), full, job, backdrop] {
      load(job);
      QImage blurred;
      if (backdrop && !job->err) blurred = blurImage(job->img);
      post_([self, full, job, backdrop, blurred = std::move(blurred)]() mutable {
        if (self) self->complete(full, backdrop, job, std::move(blurred));
      });
    });
  }
  return nullptr;
}

// False means there is nothing to decode and arrived will not be called. True means it is called
// later, if the context still exists, and the pixels are released again after the usual delay.
bool ArtCache::decodeAgain(const ArtworkPtr& art, QObject* context, Arrived arrived) {
  if (!art || !art->bmp || !art->bmp->released()) return false;
  // A millisecond or more a picture: on the UI thread a list or wall that
  // brings many cached covers into view at once would miss frames.
  pool_.start([this, self = QPointer<ArtCache>(this), art, context = QPointer<QObject>(context),
               arrived = std::move(arrived)]() mutable {
    (void)art->bmp->image();
    post_([self, art, context, arrived = std::move(arrived)] {
      if (!self) return;
      QTimer::singleShot(self->limits_.release, self, [bmp = art->bmp] { bmp->release(); });
      if (context) arrived(art);
    });
  });
  return true;
}

// Counts on two levels: each key adds one to its Load, and each new Load adds one to its Source.
// Two sizes that resolve to the same address are thus decoded twice but fetched once.
std::shared_ptr<ArtCache::Load> ArtCache::hold(const std::string& sized) {
  std::shared_ptr<Load>& job = loads_[sized];
  if (!job) {
    job = std::make_shared<Load>();
    job->sized = sized;
    const auto [address, size] = splitSized(sized);
    const std::string url = music::SizedImage(address, size);
    std::shared_ptr<Source>& src = sources_[url];
    if (!src) {
      src = std::make_shared<Source>();
      src->url = url;
    }
    ++src->n;
    job->src = src;
  }
  ++job->n;
  return job;
}

void ArtCache::load(const std::shared_ptr<Load>& job) {
  std::call_once(job->once, [&] {
    const int wanted = splitSized(job->sized).second;
    // Taken inside call_once, so a key waiting for the other's decode uses up no permit. A job
    // that waits below for another's fetch waits for one that already has its permit.
    sem_.acquire();
    struct Release {
      std::counting_semaphore<>& sem;
      ~Release() { sem.release(); }
    } release{sem_};

    Source& src = *job->src;
    std::call_once(src.once, [&] {
      auto bytes = fetch_(src.url);
      if (bytes) {
        src.data = std::move(*bytes);
      } else {
        src.err = bytes.error();
      }
    });
    if (src.err) {
      job->err = src.err;
      return;
    }
    // Borrowed: the source outlives its jobs.
    const QByteArray bytes = QByteArray::fromRawData(src.data.data(), qsizetype(src.data.size()));
    // Checked before any budget is taken, so this return has nothing to give back.
    if (Error tooLarge = checkPictureSize(bytes)) {
      job->err = tooLarge;
      return;
    }
    const int64_t pixels = coverPixels(bytes);
    const int64_t taken = pixels_.take(pixels);
    auto art = artOf(bytes, wanted);
    pixels_.give(taken);
    job->pixels = pixels;
    if (!art) {
      job->err = art.error();
      return;
    }
    // Tint and size are read before the moves below empty their sources.
    job->tint = dominantColor(art->img);
    job->size = art->encoded.size();
    job->bmp = std::make_shared<Bitmap>(std::move(art->bmp), std::move(art->encoded));
    job->img = std::move(art->img);
  });
}

void ArtCache::complete(const std::string& key, bool backdrop, const std::shared_ptr<Load>& job, QImage blurred) {
  busy_.erase(key);
  if (--job->n == 0) {
    job->img = QImage();
    // Removes the entry only if it is still this job.
    if (auto it = loads_.find(job->sized); it != loads_.end() && it->second == job) loads_.erase(it);
    const std::shared_ptr<Source>& src = job->src;
    if (--src->n == 0) {
      src->data = std::string();
      if (auto it = sources_.find(src->url); it != sources_.end() && it->second == src) sources_.erase(it);
    }
  }
  decoded_ += job->pixels;
  // Zeroed so that a job shared by a plain and a backdrop key is counted once.
  job->pixels = 0;
  tidyUp();

  auto artwork = std::make_shared<Artwork>();
  artwork->used = now_();
  if (job->err) {
    // A failure is stored like a picture, so get() returns it instead of fetching again while it
    // stays cached.
    artwork->failed = true;
  } else {
    artwork->bmp = job->bmp;
    artwork->tint = job->tint;
    artwork->size = job->size;
    if (backdrop) {
      artwork->backdrop = std::move(blurred);
      artwork->size += kBackdropBytes;
    }
    // The toolkit keeps what it uploaded; the CPU-side copy can go.
    QTimer::singleShot(limits_.release, this, [bmp = job->bmp] { bmp->release(); });
  }
  add(key, std::move(artwork));
}

// Sizes count encoded bytes plus any backdrop, not decoded pixels. A replaced entry's size comes
// off first.
void ArtCache::add(const std::string& key, std::shared_ptr<Artwork> artwork) {
  std::shared_ptr<Artwork>& slot = art_[key];
  if (slot) total_ -= slot->size;
  slot = artwork;
  total_ += artwork->size;

  if (total_ > limits_.size) {
    std::erase_if(gone_, [](const auto& entry) { return entry.second.expired(); });
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> byUse;
    byUse.reserve(art_.size());
    for (const auto& [k, a] : art_) byUse.emplace_back(a->used, k);
    std::sort(byUse.begin(), byUse.end());
    // Evicts the least recently used down to three quarters, so with a limit of 100 it stops at 75
    // and the next few additions need no sorting.
    const int64_t low = limits_.size * 3 / 4;
    for (const auto& [used, k] : byUse) {
      if (total_ <= low) break;
      auto it = art_.find(k);
      total_ -= it->second->size;
      // Only a weak pointer stays, so a picture still shown somewhere can return without a fetch.
      gone_[k] = it->second;
      art_.erase(it);
    }
  }

  // Watchers run last, so one that asks the cache again finds it settled.
  if (auto it = sigs_.find(key); it != sigs_.end()) {
    // Moved out before the calls, since a watcher may call watch() and change sigs_.
    std::vector<Watcher> watchers = std::move(it->second);
    sigs_.erase(it);
    for (const Watcher& w : watchers) {
      if (w.context) w.arrived(artwork);
    }
  }
}

void ArtCache::tidyUp() {
  if (decoded_ < limits_.tidyPixels) return;
  // Each call restarts the countdown, so the trim waits for a pause in the loading.
  tidy_.start(limits_.tidyAfter);
}

}  // namespace vozo::app

#include "moc_art_cache.cpp"

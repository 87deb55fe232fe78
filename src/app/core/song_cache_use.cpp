/*
 * Keeps the figure of how many bytes the song cache takes and runs the operations that change it.
 * Each one fetches the cache on the UI thread, works on it in a worker that shares its ownership,
 * then posts the measured size back to setUsed.
 */
#include "app/core/song_cache_use.h"

#include "app/core/downloads.h"
#include "app/core/store.h"
#include "player/song_cache.h"

namespace vozo::app {

QString SongCacheUse::usage() const { return QString::fromStdString(cacheUsageText(used_)); }

void SongCacheUse::setUsed(qint64 bytes) { store(this, used_, bytes, &SongCacheUse::usedChanged); }

void SongCacheUse::measureInto(player::Cache& cache) {
  const int64_t used = cache.Size();
  h_.post([this, used] { setUsed(used); });
}

void SongCacheUse::applyLimit() {
  std::shared_ptr<player::Cache> cache = h_.cache();
  if (!cache) return;
  // The limit is read before the worker starts, and shifted from mebibytes to bytes: 512 becomes
  // 536870912.
  h_.runWorker([this, cache, limit = h_.limitMB() << 20] {
    cache->SetLimit(limit);
    measureInto(*cache);
  });
}

void SongCacheUse::measure() {
  std::shared_ptr<player::Cache> cache = h_.cache();
  if (!cache) return;
  h_.runWorker([this, cache] { measureInto(*cache); });
}

void SongCacheUse::clear() {
  std::shared_ptr<player::Cache> cache = h_.cache();
  if (!cache) return;
  setUsed(0);
  h_.runWorker([this, cache] {
    cache->Clear();
    measureInto(*cache);
  });
}

}  // namespace vozo::app

#include "moc_song_cache_use.cpp"

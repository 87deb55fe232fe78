/*
 * Keeps complete songs in one folder, each as an audio file and a JSON description that share a
 * key. download gets a part file from part, and keep later renames it to its final name and hands
 * back a prune to run afterwards. lookup and has both go through find, which accepts a song only
 * when description and audio agree. Pruning holds mu_ and removes by modification time, which
 * lookup refreshes.
 */
#include "player/song_cache.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/files.h"
#include "music/hash.h"
#include "music/json.h"

namespace vozo::player {

namespace fs = std::filesystem;

namespace {

// Age is counted from the last write, so a part file that is still growing does not reach it.
constexpr auto kPartAge = std::chrono::hours(1);

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

bool keepable(std::string_view quality, std::string_view type) {
  return listed(qualities, quality) && listed(songTypes, type);
}

std::string cacheKey(std::string_view sourceId, std::string_view trackId, std::string_view quality) {
  std::string in(sourceId);
  // The separator keeps pairs apart that would otherwise join to the same text, such as "ab" with
  // "c" and "a" with "bc".
  in.push_back('\0');
  in.append(trackId);
  return toHex(sha256(in).substr(0, 16)) + "-" + std::string(quality);
}

Cache::Cache(fs::path dir, int64_t limit, downloadLimits fetchLimits)
    : dir_(std::move(dir)), fetchLimits_(fetchLimits), limit_(limit) {}

void Cache::SetLimit(int64_t bytes) {
  std::lock_guard lk(mu_);
  limit_ = bytes;
  pruneLocked("");
}

int64_t Cache::Size() {
  int64_t total = 0;
  for (const auto& s : songs()) total += s.size;
  return total;
}

// Part files are not listed by songs(), so this leaves them in place.
void Cache::Clear() {
  for (const auto& s : songs()) remove(s.path);
}

std::optional<Cache::found> Cache::find(std::string_view sourceId, std::string_view trackId,
                                        std::string_view quality) {
  auto from = std::find(qualities.begin(), qualities.end(), quality);
  // An unknown quality starts at the worst, so a copy of any quality will do. "high" tries high
  // and then lossless, but not standard.
  if (from == qualities.end()) from = qualities.begin();
  for (auto q = from; q != qualities.end(); ++q) {
    const std::string key = cacheKey(sourceId, trackId, *q);
    auto text = readFile(dir_ / (key + ".json"));
    if (!text.ok()) continue;
    music::Stream st;
    // The type read from the description becomes part of a file name below, so only listed types
    // get through.
    if (json::Unmarshal(*text, st) || !keepable(*q, st.Type)) continue;
    auto f = fileHandle::openRead(dir_ / (key + "." + st.Type));
    if (!f.ok()) continue;
    auto size = f->fileSize();
    // keep stores the byte count in Size, so a different length means that audio and description
    // do not belong together. The search then goes on with the next better quality.
    if (!size.ok() || *size != st.Size) continue;
    return found{std::move(*f), std::move(st)};
  }
  return std::nullopt;
}

std::optional<Cache::hit> Cache::lookup(std::string_view sourceId, std::string_view trackId,
                                        std::string_view quality) {
  auto f = find(sourceId, trackId, quality);
  if (!f) return std::nullopt;
  // The modification time is the last-use time that pruning goes by.
  ::futimens(f->file.get(), nullptr);
  const int64_t size = f->st.Size;
  return hit{download::opened(std::move(f->file), size), std::move(f->st)};
}

bool Cache::has(std::string_view sourceId, std::string_view trackId, std::string_view quality) {
  return find(sourceId, trackId, quality).has_value();
}

std::shared_ptr<player::download> Cache::download(std::string_view sourceId, std::string_view trackId,
                                          std::string_view quality, const music::Stream& st) {
  auto p = part(st);
  // Without a part file there is no hand-over either, and the song is not kept.
  if (!p) return player::download::startDownload(st.URL, st.Size, st.Headers, std::nullopt, nullptr, fetchLimits_);
  // The ids and quality are copied into strings because the views may be gone by the time the
  // download ends.
  keepFunc keepIt = [this, src = std::string(sourceId), id = std::string(trackId), q = std::string(quality), st](
                        const std::string& partPath, int64_t n) { return keep(src, id, q, st, n, partPath); };
  return player::download::startDownload(st.URL, st.Size, st.Headers, std::move(p), std::move(keepIt), fetchLimits_);
}

std::optional<partFile> Cache::part(const music::Stream& st) {
  int64_t limit;
  {
    std::lock_guard lk(mu_);
    limit = limit_;
  }
  // With a limit of 1000, a song of 250 bytes passes and one of 251 does not. The test for a limit
  // below 1 is needed because a size of 0 would pass the second test at limit 0.
  if (limit < 1 || limit / 4 < st.Size) return std::nullopt;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) return std::nullopt;
  ::chmod(dir_.c_str(), 0700);
  std::string pattern = (dir_ / "XXXXXX.part").string();
  const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return partFile{fileHandle(fd), pattern};
}

kept Cache::keep(std::string_view sourceId, std::string_view trackId, std::string_view quality,
                 const music::Stream& st, int64_t n, const std::string& partPath) {
  // Returned on each refusal: the part file stays where it is, under its old name, with no prune
  // to run.
  const kept left{partPath, false, {}};
  {
    std::lock_guard lk(mu_);
    // Tested again with the bytes really fetched, since the announced size may have been wrong and
    // the limit may have changed meanwhile.
    if (n > limit_ / 4) return left;
  }
  music::Stream desc = st;
  if (desc.Type.empty()) desc.Type = "mp3";
  desc.Size = n;
  // The address and headers served only the fetch and are not written to disk.
  desc.URL.clear();
  desc.Headers.clear();
  // The quality the source delivered names the file when it is a listed one. A "lossless" request
  // answered with "high" is stored as high, so a later lookup for lossless does not take it for
  // the better one. `stored` may point into desc.Quality, which must stay unchanged from here on.
  const std::string_view stored = listed(qualities, desc.Quality) ? std::string_view(desc.Quality) : quality;
  if (!keepable(stored, desc.Type)) return left;
  const std::string key = cacheKey(sourceId, trackId, stored);
  const fs::path song = dir_ / (key + "." + desc.Type);
  // The audio goes in before its description. find starts from the description, so a song new to
  // the cache is not found until both are there.
  if (::rename(partPath.c_str(), song.c_str()) != 0) return left;
  writeAtomic(dir_ / (key + ".json"), json::Marshal(desc), 0600);
  return kept{song.string(), true, [this, exempt = song.string()] { prune(exempt); }};
}

std::vector<cachedSong> Cache::songs() {
  std::vector<cachedSong> out;
  std::error_code ec;
  fs::directory_iterator it(dir_, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const auto dot = name.rfind('.');
    // Descriptions and part files fall out here, so sizes and pruning count audio only.
    if (dot == std::string::npos || !listed(songTypes, std::string_view(name).substr(dot + 1))) continue;
    std::error_code e1, e2;
    const auto size = it->file_size(e1);
    const auto used = it->last_write_time(e2);
    // Removal takes no lock, so a file may vanish during the listing; it is skipped.
    if (e1 || e2) continue;
    out.push_back(cachedSong{it->path().string(), static_cast<int64_t>(size), used});
  }
  return out;
}

void Cache::remove(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::path desc = path;
  desc.replace_extension(".json");
  fs::remove(desc, ec);
}

void Cache::prune(const std::string& exempt) {
  std::lock_guard lk(mu_);
  pruneLocked(exempt);
}

// The caller holds mu_, which must not be locked again here. Songs go oldest first: with a limit
// of 100 and sizes 40, 50 and 30, removing the 40 brings 120 down to 80 and the loop ends. The
// exempt song still counts towards the total, so older and newer songs alike may go to make room
// for it.
void Cache::pruneLocked(const std::string& exempt) {
  dropParts();
  auto list = songs();
  std::sort(list.begin(), list.end(), [](const cachedSong& a, const cachedSong& b) { return a.used < b.used; });
  int64_t total = 0;
  for (const auto& s : list) total += s.size;
  for (const auto& s : list) {
    if (limit_ >= total) break;
    if (s.path == exempt) continue;
    remove(s.path);
    total -= s.size;
  }
}

void Cache::dropParts() {
  std::error_code ec;
  fs::directory_iterator it(dir_, ec);
  if (ec) return;
  const auto now = fs::file_time_type::clock::now();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() != ".part") continue;
    std::error_code e;
    const auto mtime = it->last_write_time(e);
    if (e) continue;
    if (now - mtime > kPartAge) fs::remove(it->path(), e);
  }
}

}  // namespace vozo::player

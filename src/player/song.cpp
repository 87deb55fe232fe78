/*
 * Finds a track's audio and copies it to a file. findSong tries the cache first and then the
 * source, and gives a Song holding an open file, a stream answer, or both. SaveTo lets copy fill a
 * part file, renames that to the target and closes the song on every way out.
 */
#include "player/song.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "music/ascii.h"
#include "music/fetch.h"
#include "music/files.h"
#include "player/player.h"
#include "player/song_cache.h"
#include "player/song_fetch.h"

namespace vozo::player {

std::string songType(std::string_view type) {
  const std::string t = asciiLower(type);
  // The list is compared exactly, hence the lower-casing first: "FLAC" gives "flac", while "opus"
  // gives "mp3".
  return std::find(songTypes.begin(), songTypes.end(), t) != songTypes.end() ? t : "mp3";
}

Result<Song> findSong(Cache* cache, music::Source* source, std::string_view quality, const music::Track& track) {
  if (cache) {
    if (auto f = cache->find(track.Source, track.ID, quality)) {
      Song s;
      s.Type = f->st.Type;
      s.file = std::move(f->file);
      return s;
    }
  }
  // Checked only after the cache, so a cached song can be saved without its source.
  if (!source) return ErrNoSuchSource;
  auto st = source->Stream(track.ID, std::string(quality));
  if (!st.ok()) return st.error();
  if (st->URL.empty()) return music::ErrUnavailable;
  Song s;
  s.Type = songType(st->Type);
  if (auto path = music::PathOf(st->URL)) {
    auto f = fileHandle::openRead(*path);
    if (!f.ok()) return f.error();
    s.file = std::move(*f);
  }
  // Moved last, since the type and the path are read from it above. A local song keeps both file
  // and st, and copy prefers the file.
  s.st = std::move(*st);
  return s;
}

void Song::Close() { file.reset(); }

Error Song::copy(int fd) {
  if (file) {
    std::string buf(65536, '\0');
    for (int64_t off = 0;;) {
      // Reads at an explicit offset, so the handle's own position does not matter and an
      // interrupted read is simply repeated at the same place.
      const ssize_t r = ::pread(file.get(), buf.data(), buf.size(), off);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return SystemError("read", "song", errno);
      if (r == 0) return {};
      if (!writeAll(fd, std::string_view(buf.data(), static_cast<size_t>(r)))) return SystemError("write", "song", errno);
      off += r;
    }
  }
  if (!st) return music::ErrUnavailable;
  Error statusErr, writeErr;
  songFetch f;
  f.url = st->URL;
  f.headers = st->Headers;
  f.stall = stall;
  f.status = [&](int code, const std::string& line) {
    if (code == 200) return true;
    statusErr = Error::New(line);
    return false;
  };
  f.body = [&](std::span<const char> chunk) {
    if (writeAll(fd, std::string_view(chunk.data(), chunk.size()))) return true;
    writeErr = SystemError("write", "song", errno);
    return false;
  };
  // fetchSong reports no error when a callback stops it, so the errors the callbacks kept must be
  // looked at first; otherwise a 404 would pass for a saved song.
  Error err = fetchSong(f);
  if (statusErr) return statusErr;
  if (writeErr) return writeErr;
  return err;
}

Error Song::SaveTo(const std::filesystem::path& path) {
  struct closer {
    Song* s;
    ~closer() { s->Close(); }
  } closeAtEnd{this};
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string part = (dir / ("." + path.filename().string() + "-XXXXXX.part")).string();
  // The 5 is the length of ".part", which follows the X's. The call writes the real name into
  // `part`, which the rename and unlink below rely on.
  const int fd = ::mkostemps(part.data(), 5, O_CLOEXEC);
  if (fd < 0) return SystemError("create", dir, errno);
  fileHandle out(fd);
  Error err = copy(out.get());
  // Closed by hand because close can still report a failed write. The handle then releases the
  // descriptor so that its destructor does not close it a second time.
  const int rc = ::close(out.get());
  const int closeErrno = errno;
  (void)out.release();
  if (!err && rc != 0) err = SystemError("close", part, closeErrno);
  if (!err && ::rename(part.c_str(), path.c_str()) != 0) err = SystemError("rename", part, errno);
  if (err) ::unlink(part.c_str());
  return err;
}

}  // namespace vozo::player

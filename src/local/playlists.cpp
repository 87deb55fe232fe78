/*
 * Answers queries about the library's playlists, likes and recently played tracks, and edits them.
 * The library holds only track ids; queries match them against the current catalog, so an id whose
 * file is gone stays stored but is not counted in a playlist. Queries copy or read the library
 * under a shared lock on mu. Edits are handed to change as functions that return an Error, and
 * edits to one existing playlist go through changePlaylist, which finds it first.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/random.h>

#include "local/catalog.h"
#include "local/local.h"
#include "music/format.h"
#include "music/hash.h"
#include "music/log.h"

namespace vozo::local {

namespace {

// Recent trims the list to the shown number only after resolving it, so up to 200 stored ids are
// candidates for the 100 tracks returned.
constexpr size_t kRecentKept = 200;
constexpr size_t kRecentShown = 100;
constexpr int64_t kPageSize = 200;

Error noPlaylist(const std::string& id) { return Errorf("no playlist %q", id); }

// A playlist id: 8 bytes of the kernel's secure generator as 16 hex digits.
Result<std::string> newPlaylistID() {
  char bytes[8];
  size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from got until the whole id is filled.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errorf("drawing a playlist id: %s", std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  return toHex(std::string_view(bytes, sizeof bytes));
}

// The picture a track shows: its own, else its album's.
const std::string& trackImage(const item& it) {
  // The result refers into the item or its album, so the catalog that owns them must be held while
  // it is used.
  if (it.imageURL.empty() && it.album != nullptr) return it.album->ImageURL;
  return it.imageURL;
}

}  // namespace

// The pointer goes into the Playlists vector: adding or erasing a playlist can invalidate it, so
// use it only within the same edit.
playlist* library::find(const std::string& id) {
  for (playlist& p : Playlists) {
    if (p.ID == id) return &p;
  }
  return nullptr;
}

// Counts only ids the catalog knows: five stored ids with two unknown give a TrackCount of 3. The
// picture is the first non-empty one in playlist order, so tracks without a picture are passed
// over. It reads p without locking; callers hold mu.
music::Playlist Source::publicPlaylist(const playlist& p, const catalog& cat) {
  music::Playlist out;
  out.ID = p.ID;
  out.Name = p.Name;
  out.Mine = true;
  for (const std::string& id : p.Tracks) {
    const auto it = cat.byID.find(id);
    if (it == cat.byID.end()) continue;
    ++out.TrackCount;
    if (out.ImageURL.empty()) out.ImageURL = trackImage(*it->second);
  }
  return out;
}

Result<std::vector<music::Playlist>> Source::Playlists() {
  // The shared pointer keeps this catalog alive and unchanged for the whole call, even if a scan
  // stores a newer one meanwhile.
  const std::shared_ptr<const catalog> c = cat.load();
  std::shared_lock lock(mu);
  std::vector<music::Playlist> out;
  out.reserve(lib.Playlists.size());
  for (const playlist& p : lib.Playlists) out.push_back(publicPlaylist(p, *c));
  return out;
}

Result<music::Playlist> Source::Playlist(const std::string& playlistId) {
  const std::shared_ptr<const catalog> c = cat.load();
  std::shared_lock lock(mu);
  for (const playlist& p : lib.Playlists) {
    if (p.ID != playlistId) continue;
    music::Playlist out = publicPlaylist(p, *c);
    // Only the single-playlist query fills Tracks; the list from Playlists carries just the
    // summary.
    out.Tracks = c->resolve(p.Tracks);
    return out;
  }
  return noPlaylist(playlistId);
}

Result<music::Page> Source::Liked(int64_t offset) {
  const std::shared_ptr<const catalog> c = cat.load();
  std::vector<std::string> likes;
  {
    // The ids are copied so that mu is released before they are resolved, and a long list does not
    // hold up writers.
    std::shared_lock lock(mu);
    likes = lib.Likes;
  }
  std::vector<music::Track> tracks = c->resolve(likes);
  const auto n = static_cast<int64_t>(tracks.size());
  // The offset counts resolved tracks, not stored ids, and is clamped to 0..n. With 450 tracks,
  // offset 200 gives 200 to 399 and More set, offset 400 gives the last 50 with More clear, and
  // offset 900 gives an empty page.
  const int64_t start = std::min(n, std::max<int64_t>(offset, 0));
  const int64_t end = std::min(n, start + kPageSize);
  music::Page page;
  page.Tracks.assign(std::make_move_iterator(tracks.begin() + start), std::make_move_iterator(tracks.begin() + end));
  page.More = end < n;
  return page;
}

Result<std::map<std::string, bool>> Source::IsLiked(const std::vector<std::string>& trackIds) {
  std::shared_lock lock(mu);
  std::map<std::string, bool> out;
  for (const std::string& id : trackIds) {
    // Every id asked about gets a key, false when it is not liked; an id passed twice shares one
    // key.
    out[id] = std::find(lib.Likes.begin(), lib.Likes.end(), id) != lib.Likes.end();
  }
  return out;
}

Result<std::vector<music::Track>> Source::Recent() {
  const std::shared_ptr<const catalog> c = cat.load();
  std::vector<std::string> recent;
  {
    std::shared_lock lock(mu);
    recent = lib.Recent;
  }
  std::vector<music::Track> tracks = c->resolve(recent);
  if (tracks.size() > kRecentShown) tracks.resize(kRecentShown);
  return tracks;
}

Error Source::Like(const std::string& trackId, bool on) {
  return change(
      [&](library& l) {
        // New likes go to the front, so the list runs newest first. Liking a liked track leaves it
        // in its place, and unliking one that is not there succeeds without a change.
        const auto it = std::find(l.Likes.begin(), l.Likes.end(), trackId);
        if (on && it == l.Likes.end()) l.Likes.insert(l.Likes.begin(), trackId);
        if (!on && it != l.Likes.end()) l.Likes.erase(it);
        return Error();
      },
      true);
}

void Source::Played(const music::Track& track) {
  if (track.ID.empty()) return;
  const Error err = change(
      [&](library& l) {
        // Erasing before inserting keeps each id once: playing b with a, b, c stored gives b, a,
        // c. The oldest ids fall off the end past the limit.
        std::erase(l.Recent, track.ID);
        l.Recent.insert(l.Recent.begin(), track.ID);
        if (l.Recent.size() > kRecentKept) l.Recent.resize(kRecentKept);
        return Error();
      },
      true);
  // Played returns nothing, so a failure can only be logged.
  if (err) log::Printf("local: saving library: %v", err);
}

Result<music::Playlist> Source::CreatePlaylist(const std::string& name) {
  Result<std::string> id = newPlaylistID();
  if (!id) return id.error();
  const Error err = change(
      [&](library& l) {
        // The id is copied, not moved, because the returned playlist needs it once the change has
        // succeeded. Names are not compared, so two playlists may share one.
        l.Playlists.push_back(playlist{*id, name, {}});
        return Error();
      },
      true);
  if (err) return err;
  music::Playlist out;
  out.ID = *id;
  out.Name = name;
  out.Mine = true;
  return out;
}

Error Source::changePlaylist(const std::string& id, const std::function<Error(playlist&)>& edit) {
  return change(
      [&](library& l) {
        // The lookup happens inside the change, so edit gets a playlist of the very library being
        // changed and is not called when the id is unknown.
        playlist* p = l.find(id);
        if (p == nullptr) return noPlaylist(id);
        return edit(*p);
      },
      true);
}

Error Source::RenamePlaylist(const std::string& playlistId, const std::string& name) {
  return changePlaylist(playlistId, [&](playlist& p) {
    p.Name = name;
    return Error();
  });
}

Error Source::DeletePlaylist(const std::string& playlistId) {
  // Erasing needs the vector itself, which changePlaylist does not hand to its edit.
  return change(
      [&](library& l) {
        const auto it = std::find_if(l.Playlists.begin(), l.Playlists.end(),
                                     [&](const playlist& p) { return p.ID == playlistId; });
        if (it == l.Playlists.end()) return noPlaylist(playlistId);
        l.Playlists.erase(it);
        return Error();
      },
      true);
}

Error Source::AddToPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) {
  return changePlaylist(playlistId, [&](playlist& p) {
    for (const std::string& id : trackIds) {
      // The search covers ids appended earlier in this loop, so a repeated id in trackIds is added
      // once: a plus x, x gives a, x.
      if (std::find(p.Tracks.begin(), p.Tracks.end(), id) == p.Tracks.end()) p.Tracks.push_back(id);
    }
    return Error();
  });
}

Error Source::RemoveFromPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) {
  return changePlaylist(playlistId, [&](playlist& p) {
    std::erase_if(p.Tracks, [&](const std::string& id) {
      return std::find(trackIds.begin(), trackIds.end(), id) != trackIds.end();
    });
    return Error();
  });
}

Error Source::MovePlaylistTrack(const std::string& playlistId, int64_t from, int64_t to) {
  // Places count what the view showed: the tracks in the catalog of this call.
  const std::shared_ptr<const catalog> c = cat.load();
  return changePlaylist(playlistId, [&](playlist& p) {
    // Maps each shown place to its index in p.Tracks, skipping ids the catalog lacks. With A, x,
    // B, y, C stored and x and y unknown, visible is 0, 2, 4.
    std::vector<size_t> visible;
    for (size_t i = 0; i < p.Tracks.size(); ++i) {
      if (c->byID.count(p.Tracks[i]) != 0) visible.push_back(i);
    }
    const auto count = static_cast<int64_t>(visible.size());
    if (from < 0 || from >= count || to < 0 || to >= count) {
      return Errorf("no track at %d or %d of %d", from, to, count);
    }
    const size_t src = visible[static_cast<size_t>(from)];
    const size_t dst = visible[static_cast<size_t>(to)];
    std::string id = std::move(p.Tracks[src]);
    p.Tracks.erase(p.Tracks.begin() + static_cast<std::ptrdiff_t>(src));
    // dst was taken before the erase and is still right in both directions. Moving place 0 to 1 in
    // A, x, B, y, C erases index 0 and inserts at 2, giving x, B, A, y, C, shown as B, A, C. The
    // largest dst equals the shortened size, which inserts at the end.
    p.Tracks.insert(p.Tracks.begin() + static_cast<std::ptrdiff_t>(dst), std::move(id));
    return Error();
  });
}

}  // namespace vozo::local

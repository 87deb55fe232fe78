/*
 * Connects a download to the HTTP fetch by packing the address, headers and callbacks into one
 * request for `fetchSong`.
 */
#include "player/download.h"
#include "player/song_fetch.h"

namespace vozo::player {

std::shared_ptr<download> download::startDownload(std::string url, int64_t size,
                                                  std::map<std::string, std::string> headers,
                                                  std::optional<partFile> part, keepFunc keep,
                                                  downloadLimits limits) {
  // Runs later on the download's thread, when this call may have returned, so it owns its address
  // and headers.
  auto fetch = [url = std::move(url), headers = std::move(headers)](const fetchCalls& c) {
    songFetch f;
    f.url = url;
    f.headers = headers;
    f.stall = c.stall;
    f.cancelled = c.cancelled;
    f.status = c.status;
    f.body = c.body;
    return fetchSong(f);
  };
  return startWith(std::move(fetch), size, std::move(part), std::move(keep), limits);
}

}  // namespace vozo::player

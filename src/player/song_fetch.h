// Fetching a song's address over HTTP, as playback and saving both do: a
// GET with the program's user agent and the stream's own headers (which may
// replace it), those headers kept to the stream's host across redirects.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "music/error.h"

namespace vozo::player {

struct songFetch {
  std::string url;
  std::map<std::string, std::string> headers;
  // The fetch fails with ErrStalled() when no bytes come for this long.
  std::chrono::milliseconds stall{60'000};
  // Stops the fetch when it turns true; may be null.
  const std::atomic<bool>* cancelled = nullptr;
  // The response's code and status line; false stops the fetch.
  std::function<bool(int code, const std::string& statusLine)> status;
  // Each chunk of the body in order; false stops the fetch.
  std::function<bool(std::span<const char> chunk)> body;
};

// Runs the fetch on the calling thread. Returns the transport error, a
// stall, or none once the body ended or a callback stopped it.
Error fetchSong(const songFetch& f);

}  // namespace vozo::player

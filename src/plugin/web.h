// The web interfaces a plug-in's script sees: fetch with Request, Response
// and Headers, URL and URLSearchParams, FormData, Blob and File,
// AbortController and AbortSignal, TextEncoder and TextDecoder, the stream
// classes, Event and EventTarget, DOMException, atob, btoa and
// structuredClone.
//
// Requests run on the program's HTTP client, on a few threads per script (a
// bounded number in all and fewer to one host; the rest wait in order), and
// settle the script's promises through the script's loop. Unread response
// bodies count against the script's memory limit. Which hosts a script may
// reach is fixed when the interfaces are made.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/http_client.h"
#include "plugin/engine.h"

namespace vozo::plugin::web {

// The time limit of one web request of a script, redirects and body included.
inline constexpr std::chrono::seconds kRequestLimit{600};

// What a script may reach.
struct Options {
  // None: the script has no network and every fetch fails.
  std::optional<http::Client> client;
  // Whether a host name (lower case, without port) may be reached; none
  // lets every host through.
  std::function<bool(std::string_view host)> filter;
};

// Whether the allow-list `entries` lets `host` through: an entry equal to
// the host, "*.domain" for the domain's sub-domains (not the domain itself)
// or "*". Both sides are compared in lower case; a port on `host` is
// ignored.
bool Allowed(const std::vector<std::string>& entries, std::string_view host);

// The options for the allow-list `hosts`: no client when it is empty, else a
// client with kRequestLimit and a filter (none when an entry is "*").
Options OptionsFor(std::vector<std::string> hosts);

// Starts compiling the interfaces' script in the background, once per
// process, so that the first script to use them need not wait for it. Any
// thread; Interfaces call it too.
void Prepare();

// The interfaces installed into one script runtime. Made on any thread,
// installed on the runtime's loop thread during its setup, closed from any
// thread; the runtime's end closes them too and waits for their threads.
class Interfaces {
 public:
  explicit Interfaces(Options options);
  ~Interfaces();
  Interfaces(const Interfaces&) = delete;
  Interfaces& operator=(const Interfaces&) = delete;

  // Defines the globals in `rt`: stand-ins that make each interface the
  // first time a script touches it, so a runtime that never uses them pays
  // almost nothing. Only on the loop's thread, once.
  Error Install(engine::Runtime& rt);
  // Ends every outstanding request: their promises and bodies fail if the
  // loop still runs, and fetches from now on fail at once. Any thread.
  void Close();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vozo::plugin::web

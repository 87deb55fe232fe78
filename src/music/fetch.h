// Reading image addresses into bytes: http and https URLs through the
// image client, file URLs from the local disk. Also the size placeholder of
// image addresses, file URLs for local paths, and the redirect policy that
// keeps a plug-in's request headers on the hosts they were meant for.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "music/http_client.h"
#include "music/result.h"

namespace vozo::music {

// The user agent of image requests and audio downloads.
inline constexpr std::string_view kUserAgent = "VozoMusic/1.0";
// The most bytes one fetched image may have; a longer body is cut here.
inline constexpr int64_t kImageLimit = 64 << 20;
// The size SizedImage writes for a size of 0 or less.
inline constexpr int kDefaultImageSize = 600;

// Request headers to add to an image request, by its address; nullopt or an
// empty map for none.
using ImageHeadersHook = std::function<std::optional<std::map<std::string, std::string>>(const http::Url&)>;
// Set once during start-up, before the first Fetch, and not changed while
// fetches run; the function must be safe to call from several threads.
extern ImageHeadersHook ImageHeaders;

// The address with every size placeholder ("{size}", also with the braces
// percent-escaped) replaced by `size` in decimal; 0 or less means 600.
std::string SizedImage(std::string_view address, int size);

// The bytes at an image address: a file URL reads the local file (a regular
// file of at most 64 MiB); an http(s) address is fetched with the user
// agent and the ImageHeaders, following at most 9 redirects, within 30
// seconds, its body cut at 64 MiB. A status other than 200 fails with the
// status line as its text. Safe from many threads at once.
Result<std::string> Fetch(std::string_view address);

// A copy of `client` whose redirect policy keeps `headers` only on `host`
// and its subdomains (and never lets them leave https for http), and stops
// after 10 requests. With no headers the client itself comes back.
http::Client HeadersStay(const http::Client& client, std::string_view host,
                         const std::map<std::string, std::string>& headers);

// "file://" and the path percent-encoded; a relative path gets a leading "/".
std::string FileURL(const std::filesystem::path& path);

// The local path of a file URL ("file:" in lower case, no host part, a
// non-empty path); nullopt for any other address.
std::optional<std::filesystem::path> PathOf(std::string_view address);

// Replaces the image client's 30-second limit; zero restores it. For tests.
void SetFetchTimeoutForTest(std::chrono::milliseconds limit);

}  // namespace vozo::music

/*
 * Turns an image address into bytes. Fetch first asks PathOf whether the address names a local
 * file and reads it from disk if so; otherwise it builds a request, adds the hook's headers and
 * sends it through a copy of one shared client. HeadersStay gives that copy a redirect policy that
 * drops the added headers when they would reach a foreign host or plain http. The hook is read
 * without a lock, while the test timeout is atomic.
 */
#include "music/fetch.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/ascii.h"
#include "music/file_handle.h"
#include "music/files.h"
#include "music/format.h"

namespace vozo::music {

ImageHeadersHook ImageHeaders;

namespace {

constexpr std::chrono::milliseconds kImageTimeout = std::chrono::seconds(30);
std::atomic<int64_t> timeoutForTest{0};  // milliseconds; 0 when not replaced

// The client kept for images alone. Copies share its connections, so each
// fetch takes a copy to set its own redirect policy.
const http::Client& ImageClient() {
  static const http::Client client = [] {
    http::Client c;
    c.timeout = kImageTimeout;
    return c;
  }();
  return client;
}

// Reads a picture from the disk. Only a regular file is read: a device or a
// pipe named by an address would block a decode slot or never end.
Result<std::string> ReadImageFile(const std::filesystem::path& path) {
  // O_NONBLOCK lets the open of a named pipe return at once, so the kind of file can be checked
  // afterwards on the descriptor itself. O_NOCTTY keeps a terminal from becoming the process's
  // controlling one. The handle closes the descriptor on every return below.
  fileHandle fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return SystemError("open", path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return SystemError("stat", path, errno);
  if (!S_ISREG(st.st_mode)) return Errorf("open %s: not a regular file", path.string());
  if (st.st_size > kImageLimit) return Errorf("open %s: larger than 64 MiB", path.string());
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("read", path, errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // A file that shrank after fstat ends the loop early, and the unread tail of zero bytes is cut
  // off. Bytes added after fstat are not read.
  data.resize(got);
  return data;
}

}  // namespace

std::string SizedImage(std::string_view address, int size) {
  // Both placeholder forms contain "size", so an address without it needs no scan.
  if (address.find("size") == std::string_view::npos) return std::string(address);
  const std::string value = std::to_string(size <= 0 ? kDefaultImageSize : size);
  std::string out;
  out.reserve(address.size());
  size_t i = 0;
  while (i < address.size()) {
    const std::string_view rest = address.substr(i);
    if (rest.starts_with("{size}")) {
      out += value;
      i += 6;
      continue;
    }
    // The escaped form "%7Bsize%7D" is 10 characters long. The length test comes first because the
    // fixed offsets after it would otherwise run past the end.
    if (rest.size() >= 10 && rest.starts_with("%7") && (rest[2] == 'B' || rest[2] == 'b') &&
        rest.substr(3, 4) == "size" && rest.substr(7, 2) == "%7" && (rest[9] == 'D' || rest[9] == 'd')) {
      out += value;
      i += 10;
      continue;
    }
    out += address[i++];
  }
  return out;
}

http::Client HeadersStay(const http::Client& client, std::string_view host,
                         const std::map<std::string, std::string>& headers) {
  if (headers.empty()) return client;
  http::Client copy = client;
  // The policy holds its own copies of the host and headers, as it may run after the arguments are
  // gone.
  copy.checkRedirect = [first = asciiLower(host), headers](http::Redirect& next) -> Error {
    if (next.via.size() >= static_cast<size_t>(http::kMaxRequests)) return http::ErrTooManyRedirects();
    // Looks at all earlier addresses in via, not just the last, so a chain that went https, http,
    // http still counts as having left https.
    const bool leftHttps = next.url.scheme != "https" &&
                           std::any_of(next.via.begin(), next.via.end(), [](const http::Url& u) { return u.scheme == "https"; });
    if (!http::SameOrSubdomain(asciiLower(next.url.Hostname()), first) || leftHttps) {
      for (const auto& [name, value] : headers) next.headers.Del(name);
    }
    return {};
  };
  return copy;
}

Result<std::string> Fetch(std::string_view address) {
  if (auto path = PathOf(address)) return ReadImageFile(*path);

  http::Request req;
  req.url = std::string(address);
  auto url = http::ParseUrl(address);
  // The %w verb keeps the parse error as the cause, so Is can still find it.
  if (!url.ok()) return Errorf("GET %q: %w", req.url, url.error());
  req.headers.Set("User-Agent", std::string(kUserAgent));
  std::map<std::string, std::string> extra;
  // Calling an empty std::function throws, so an unset hook is skipped.
  if (ImageHeaders) {
    if (auto got = ImageHeaders(*url)) extra = std::move(*got);
  }
  for (const auto& [name, value] : extra) req.headers.Set(name, value);
  req.maxBody = kImageLimit;

  http::Client client = HeadersStay(ImageClient(), url->Hostname(), extra);
  // Changes this fetch's copy only; the shared client keeps its own limit.
  if (const int64_t ms = timeoutForTest.load(); ms > 0) client.timeout = std::chrono::milliseconds(ms);
  req.onResponse = [](const http::Response& head) -> Error {
    if (head.status != 200) return Error::New(head.statusText);
    return {};
  };
  auto resp = client.Do(req);
  if (!resp.ok()) return resp.error();
  return std::move(resp->body);
}

std::string FileURL(const std::filesystem::path& path) {
  std::string p = path.string();
  // Without the slash, the first part of a relative path would stand where a URL has its host.
  if (!p.starts_with('/')) p.insert(p.begin(), '/');
  return "file://" + http::EscapePath(p);
}

std::optional<std::filesystem::path> PathOf(std::string_view address) {
  if (!address.starts_with("file:")) return std::nullopt;
  std::string_view rest = address.substr(5);
  // The query and fragment are cut before decoding, so an escaped "%3F" or "%23" stays part of the
  // file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    // A host part would name another machine; only this computer's files are read.
    if (slash != 0) return std::nullopt;
  }
  if (!rest.starts_with('/')) return std::nullopt;
  auto path = http::Unescape(rest);
  // A decoded "%00" would end the C string given to open early and name a different file than the
  // address shows.
  if (!path.ok() || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(*path);
}

void SetFetchTimeoutForTest(std::chrono::milliseconds limit) { timeoutForTest = limit.count(); }

}  // namespace vozo::music

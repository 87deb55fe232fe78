/*
 * Turns address text into checked Url values through libcurl's URL API, and holds helpers for
 * hosts and percent escapes. ParseUrl and ResolveUrl check the scheme, escape spaces and load a
 * libcurl handle; FromHandle then reads the parts out of it in a uniform form. A failure comes
 * back as the Result's error, so a Url they return has an http or https scheme, a host and a
 * non-empty path. Its text can in turn be the base of a later ResolveUrl.
 */
#include "music/url.h"

#include <cctype>
#include <memory>

#include <curl/curl.h>

#include "music/ascii.h"
#include "music/format.h"

namespace vozo::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Frees the text libcurl allocated on every way out of Part; curl_free accepts null, so a failed
// read needs no special case.
struct CurlText {
  char* p = nullptr;
  ~CurlText() { curl_free(p); }
};

// The scheme written before the first colon, lower-cased; empty when the
// text does not start with one.
std::string SchemeOf(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  for (size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return asciiLower(text.substr(0, i));
    // A slash ends the scan, so the colon in "a/b:c" does not make a scheme.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

bool Supported(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Raw spaces are common in addresses handed out by services; send them escaped.
std::string EscapeSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ') out += "%20";
    else out += c;
  }
  return out;
}

// Copies one part out of the handle. The code given as `absent` yields the fallback instead of an
// error; callers pass CURLUE_OK where no code means absence, since the test below rules that value
// out.
Result<std::string> Part(CURLU* u, CURLUPart part, CURLUcode absent, std::string fallback) {
  CurlText t;
  const CURLUcode rc = curl_url_get(u, part, &t.p, 0);
  if (rc != CURLUE_OK && rc == absent) return fallback;
  if (rc != CURLUE_OK) return Error::New(curl_url_strerror(rc));
  return std::string(t.p);
}

Result<Url> FromHandle(CURLU* u) {
  // Cleared before CURLUPART_URL is read below, so the kept text has no fragment.
  curl_url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
  Url url;
  auto scheme = Part(u, CURLUPART_SCHEME, CURLUE_NO_SCHEME, "");
  if (!scheme.ok()) return scheme.error();
  url.scheme = asciiLower(*scheme);
  if (!Supported(url.scheme)) return Errorf("unsupported protocol scheme %q", url.scheme);
  auto host = Part(u, CURLUPART_HOST, CURLUE_NO_HOST, "");
  if (!host.ok()) return host.error();
  url.host = asciiLower(*host);
  // Brackets come off an IPv6 host, "[::1]" to "::1"; HostPort puts them back.
  if (url.host.size() >= 2 && url.host.front() == '[' && url.host.back() == ']') {
    url.host = url.host.substr(1, url.host.size() - 2);
  }
  if (url.host.empty()) return Error::New("no host in request URL");
  auto port = Part(u, CURLUPART_PORT, CURLUE_NO_PORT, "");
  if (!port.ok()) return port.error();
  url.port = *port;
  auto path = Part(u, CURLUPART_PATH, CURLUE_OK, "/");
  if (!path.ok()) return path.error();
  url.path = path->empty() ? "/" : *path;
  auto query = Part(u, CURLUPART_QUERY, CURLUE_NO_QUERY, "");
  if (!query.ok()) return query.error();
  url.query = *query;
  auto user = Part(u, CURLUPART_USER, CURLUE_NO_USER, "");
  auto password = Part(u, CURLUPART_PASSWORD, CURLUE_NO_PASSWORD, "");
  // A read error other than plain absence also counts as user info being present.
  url.userInfo = (user.ok() && !user->empty()) || (password.ok() && !password->empty()) || !user.ok() || !password.ok();
  auto text = Part(u, CURLUPART_URL, CURLUE_OK, "");
  if (!text.ok()) return text.error();
  url.text = *text;
  return url;
}

}  // namespace

std::string Url::HostPort() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (!port.empty()) h += ":" + port;
  return h;
}

int Url::EffectivePort() const {
  if (!port.empty()) return std::atoi(port.c_str());
  return scheme == "https" ? 443 : 80;
}

// The scheme must be written out: "example.com:80/x" gives "example.com" as its scheme and is
// refused before libcurl sees it.
Result<Url> ParseUrl(std::string_view text) {
  const std::string scheme = SchemeOf(text);
  if (!Supported(scheme)) return Errorf("unsupported protocol scheme %q", scheme);
  UrlHandle u(curl_url());
  if (!u) return Error::New("out of memory");
  const std::string escaped = EscapeSpaces(text);
  const CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, escaped.c_str(), 0);
  if (rc != CURLUE_OK) return Errorf("parse %q: %s", std::string(text), curl_url_strerror(rc));
  return FromHandle(u.get());
}

Result<Url> ResolveUrl(const Url& base, std::string_view reference) {
  UrlHandle u(curl_url());
  if (!u) return Error::New("out of memory");
  if (curl_url_set(u.get(), CURLUPART_URL, base.text.c_str(), 0) != CURLUE_OK) {
    return Errorf("parse %q: malformed base address", base.text);
  }
  const std::string escaped = EscapeSpaces(reference);
  const std::string scheme = SchemeOf(escaped);
  if (!scheme.empty() && !Supported(scheme)) return Errorf("unsupported protocol scheme %q", scheme);
  // The handle already holds the base, so libcurl resolves a relative reference against it, while
  // an absolute one replaces it.
  const CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, escaped.c_str(), 0);
  if (rc != CURLUE_OK) return Errorf("parse %q: %s", std::string(reference), curl_url_strerror(rc));
  return FromHandle(u.get());
}

// The dot test keeps "badexample.com" out of "example.com": index 14 - 11 - 1 = 2 holds 'd'. The
// comparison is case-sensitive and parsed Url hosts are lower-cased, so give the domain in lower
// case.
bool SameOrSubdomain(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() + 1 && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

// Expects unescaped text: a percent sign is itself escaped, so "%20" becomes "%2520". Slashes
// stay, which keeps the path's segments apart.
std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("-_.~$&+,/:;=@").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Decodes "%2F" as 2 * 16 + 15 = 47, a slash. A plus sign stays a plus.
Result<std::string> Unescape(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) {
      return Errorf("invalid URL escape %q", std::string(text.substr(i)));
    }
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return Errorf("invalid URL escape %q", std::string(text.substr(i, 3)));
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace vozo::http

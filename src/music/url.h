// Parsed http and https addresses, and the percent-encoding rules the
// program uses for URL paths.
#pragma once

#include <string>
#include <string_view>

#include "music/result.h"

namespace vozo::http {

// An absolute http or https address split into its parts. Parts keep the
// escapes they were written with.
struct Url {
  std::string scheme;    // lower case: "http" or "https"
  std::string host;      // lower case; IPv6 literals without brackets
  std::string port;      // empty when the address names none
  std::string path;      // "/" at least
  std::string query;     // without the "?"; empty when none
  std::string text;      // the whole address in normal form, without any fragment
  bool userInfo = false;  // the address carries a user name or password

  // The host without the port (the port is held apart already).
  const std::string& Hostname() const { return host; }
  // "host" or "host:port", with brackets around an IPv6 literal.
  std::string HostPort() const;
  // The port the address reaches: the one written, else 80 or 443.
  int EffectivePort() const;
};

// Parses an absolute http or https address. Any other scheme fails with
// "unsupported protocol scheme %q"; a malformed address fails with the
// reason.
Result<Url> ParseUrl(std::string_view text);

// Resolves `reference` (absolute or relative, as in a Location header)
// against `base`; the result must again be an http or https address.
Result<Url> ResolveUrl(const Url& base, std::string_view reference);

// Whether `host` is `domain` or one of its subdomains ("a.b.example.com"
// against "example.com"). Both are compared as given; callers lower-case.
bool SameOrSubdomain(std::string_view host, std::string_view domain);

// Percent-encodes a path: letters, digits, "-_.~" and "$&+,/:;=@" stay,
// every other byte becomes "%" and two upper-case hex digits.
std::string EscapePath(std::string_view path);

// Undoes percent escapes. Fails on a malformed escape.
Result<std::string> Unescape(std::string_view text);

}  // namespace vozo::http

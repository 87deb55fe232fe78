// Request header rules: which headers the program adds to its own image and
// audio requests for a plug-in.
#include <algorithm>
#include <cctype>

#include "music/ascii.h"
#include "plugin/plugin.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

// `host` stays empty for an address without "//" after the scheme, so "mailto:x" still parses,
// with only a scheme.
struct Address {
  std::string scheme;
  std::string host;
};

// Splits a web address into its lower-case scheme and host (without user,
// port or the brackets of an IPv6 literal). None when it is no address.
std::optional<Address> parseAddress(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Address a;
  a.scheme = asciiLower(url.substr(0, colon));
  if (!std::isalpha(static_cast<unsigned char>(a.scheme[0])) ||
      !std::all_of(a.scheme.begin(), a.scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      })) {
    return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return a;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 literal holds colons itself, so it is read up to its bracket and not to the first
  // colon: "[::1]:8080" gives "::1".
  if (authority.starts_with("[")) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = asciiLower(authority.substr(1, close - 1));
  } else {
    a.host = asciiLower(authority.substr(0, authority.find(':')));
  }
  if (a.host.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  return a;
}

// The host of the server address a setting holds; empty when none.
std::string serverHost(std::string_view value) {
  std::string v(asciiTrim(value));
  if (v.empty()) return {};
  // Without a scheme, "nas.local:8096" would parse with "nas.local" as its scheme and no host, so
  // one is put in front first.
  if (v.find("://") == std::string::npos) v = "http://" + v;
  auto a = parseAddress(v);
  return a ? a->host : std::string();
}

}  // namespace

// Matches the address against the manifest's rules in their order and fills in the headers of
// those that fit. The answer is nullopt, never an empty map, when no header results.
std::optional<std::map<std::string, std::string>> Plugin::HeadersFor(std::string_view url, std::string_view kind) const {
  const auto& rules = manifest_.RequestHeaders;
  if (rules.empty() || url.empty()) return std::nullopt;
  auto address = parseAddress(url);
  if (!address || (address->scheme != "http" && address->scheme != "https")) return std::nullopt;
  const std::string& host = address->host;

  // Held to the end, because the lambdas below read `settings_` and `storage_` without locking.
  std::lock_guard lock(mu_);
  auto settingOf = [&](const std::string& key) {
    auto it = settings_.find(key);
    return it == settings_.end() ? std::string() : it->second;
  };
  // Stored values are JSON text. A string loses its quotes, another value such as 42 is used as
  // written, and null or unreadable text counts as missing.
  auto storedOf = [&](const std::string& key) -> std::string {
    auto it = storage_.find(key);
    if (it == storage_.end()) return {};
    Result<json::Value> v = json::Parse(it->second);
    if (!v || v->is_null()) return {};
    if (v->is_string()) return v->get<std::string>();
    return it->second;
  };
  auto ruleReaches = [&](const std::string& ruleHost) {
    if (ruleHost.starts_with("{setting:")) {
      std::string key = ruleHost.substr(9);
      if (key.ends_with("}")) key.pop_back();
      const std::string h = serverHost(settingOf(key));
      // An address such as "http:x" has an empty host, which an unset setting would otherwise
      // equal. A host taken from a setting must also be within the plug-in's permissions.
      return !h.empty() && h == host && manifest_.Permissions.reaches(host);
    }
    const std::string r = asciiLower(ruleHost);
    if (r == host) return true;
    // Only the "*" is dropped and the dot stays: "*.a.org" reaches "x.a.org" but neither "a.org"
    // nor "xa.org".
    return r.size() > 2 && r.starts_with("*.") && host.ends_with(r.substr(1));
  };
  // Replaces each "{setting:key}" and "{storage:key}" (a key of one or
  // more characters other than braces); other text is kept as written.
  auto fill = [&](const std::string& value) -> std::optional<std::string> {
    std::string out;
    size_t pos = 0;
    while (pos < value.size()) {
      const size_t open = value.find('{', pos);
      if (open == std::string::npos) break;
      out.append(value, pos, open - pos);
      std::string_view rest = std::string_view(value).substr(open + 1);
      const bool setting = rest.starts_with("setting:");
      const bool storage = rest.starts_with("storage:");
      const size_t keyStart = open + 1 + 8;  // both prefixes are 8 characters
      // Stopping at either brace lets a placeholder begin inside an unfinished one: in
      // "{setting:a{setting:b}" the first part stays as text and only `b` is replaced.
      const size_t close = (setting || storage) ? value.find_first_of("{}", keyStart) : std::string::npos;
      if (close == std::string::npos || value[close] != '}' || close == keyStart) {
        out += '{';
        pos = open + 1;
        continue;
      }
      const std::string key = value.substr(keyStart, close - keyStart);
      const std::string part = setting ? settingOf(key) : storedOf(key);
      // One missing value drops the whole header, so a half-filled one such as "Bearer " is not
      // sent.
      if (part.empty()) return std::nullopt;
      out += part;
      pos = close + 1;
    }
    if (pos < value.size()) out.append(value, pos);
    // Checked after the replacing, since a setting or stored value can bring in a line break too,
    // which would end the header early.
    if (out.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return out;
  };

  std::optional<std::map<std::string, std::string>> answer;
  for (const RequestHeaders& rule : rules) {
    if (!rule.Kinds.empty() && std::find(rule.Kinds.begin(), rule.Kinds.end(), kind) == rule.Kinds.end()) continue;
    if (std::none_of(rule.Hosts.begin(), rule.Hosts.end(), ruleReaches)) continue;
    for (const auto& [name, value] : rule.Headers) {
      auto filled = fill(value);
      if (!filled) continue;
      if (!answer) answer.emplace();
      // `emplace` keeps an existing entry, so the earlier rule wins when two set the same name.
      answer->emplace(name, std::move(*filled));
    }
  }
  return answer;
}

}  // namespace vozo::plugin

/*
 * Decides what a plug-in's manifest permits and whether its values are well formed. Programs and
 * Permissions match a requested program or host against the manifest's patterns, and
 * checkRequestHeaders leans on coversPattern so that a header rule cannot name a fixed host beyond
 * the network list. Ids, paths and versions are judged from their text alone, without touching the
 * disk. The JSON codec at the end turns the boolean short form of the program list into the same
 * list the matching uses.
 */
#include "plugin/manifest.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "music/ascii.h"
#include "music/format.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Plug-ins written on other systems may separate folders with "\".
std::string slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool hasSeparator(std::string_view s) { return s.find_first_of("/\\") != std::string_view::npos; }

bool glob(const std::string& pattern, const std::string& text) {
  return ::fnmatch(pattern.c_str(), text.c_str(), FNM_PATHNAME) == 0;
}

}  // namespace

bool Programs::Any() const { return std::find(list.begin(), list.end(), "*") != list.end(); }

bool Programs::Allows(const std::filesystem::path& dir, std::string_view program) const {
  const bool bare = !hasSeparator(program);
  const std::string request = bare ? std::string(program)
                                   : std::filesystem::path(slashes(program)).lexically_normal().string();
  for (const std::string& entry : list) {
    if (entry == "*") return true;
    // A bare request is compared only with bare entries and a path only with path entries:
    // "ffmpeg" in the list does not admit "/tmp/ffmpeg".
    if (hasSeparator(entry) == bare) continue;
    std::string pattern = slashes(entry);
    if (!bare) {
      std::filesystem::path p(pattern);
      // In folder /p, the entry "bin/../tool" becomes "/p/tool", the form the normalised request
      // has too; left as written, it would not match.
      if (p.is_relative()) p = dir / p;
      pattern = p.lexically_normal().string();
    }
    if (glob(pattern, request)) return true;
  }
  return false;
}

bool Permissions::reaches(std::string_view host) const {
  const std::string h = asciiLower(host);
  for (const std::string& raw : Network) {
    const std::string entry = asciiLower(raw);
    if (entry == "*" || entry == h) return true;
    // substr(1) keeps the dot, so "*.example.com" reaches "a.example.com" but neither
    // "example.com" nor "badexample.com". The size test keeps a lone "*." from counting.
    if (entry.size() > 2 && entry.starts_with("*.") && endsWith(h, entry.substr(1))) return true;
  }
  return false;
}

bool Permissions::coversPattern(std::string_view pattern) const {
  std::string p = asciiLower(pattern);
  for (const std::string& raw : Network) {
    const std::string entry = asciiLower(raw);
    if (entry == "*" || entry == p) return true;
    if (entry.size() > 2 && entry.starts_with("*.")) {
      std::string_view rest = p;
      // Dropping the star lets a narrower pattern pass: "*.cdn.example.com" becomes
      // ".cdn.example.com", which ends in the ".example.com" of a wider entry.
      if (rest.starts_with("*")) rest.remove_prefix(1);
      if (endsWith(rest, entry.substr(1))) return true;
    }
  }
  return false;
}

std::string NeedsNewerApp::Message() const { return Sprintf("%s needs Vozo Music %s or later", Plugin, Version); }

Error MakeNeedsNewerApp(NeedsNewerApp record) {
  std::string message = record.Message();
  // The record travels as JSON in the error's reason, and AsNeedsNewerApp reads the same two field
  // names back, so they must change together.
  json::Value fields = {{"plugin", record.Plugin}, {"version", record.Version}};
  return Error::WithReason(std::move(message), ErrNeedsNewerApp, fields.dump());
}

std::optional<NeedsNewerApp> AsNeedsNewerApp(const Error& err) {
  if (!Is(err, ErrNeedsNewerApp)) return std::nullopt;
  Result<json::Value> fields = json::Parse(ReasonOf(err));
  if (!fields || !fields->is_object()) return std::nullopt;
  return NeedsNewerApp{fields->value("plugin", ""), fields->value("version", "")};
}

std::optional<std::vector<uint64_t>> ParseVersion(std::string_view text) {
  if (text.starts_with("v")) text.remove_prefix(1);
  std::vector<uint64_t> out;
  // "1.10" gives {1, 10}. An empty part fails, so "", "v", "1." and "1..2" are no versions, and
  // neither is a number too large for 64 bits.
  for (;;) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    out.push_back(n);
    if (dot == std::string_view::npos) return out;
    text.remove_prefix(dot + 1);
  }
}

int CompareVersions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  // {1, 10} comes after {1, 9}, and {1} equals {1, 0}.
  for (size_t i = 0; i < std::max(a.size(), b.size()); i++) {
    const uint64_t x = i < a.size() ? a[i] : 0;
    const uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool ValidId(std::string_view id) {
  if (id.empty() || !std::isalnum(static_cast<unsigned char>(id[0]))) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
}

bool LocalPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  const std::filesystem::path p(slashes(path));
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  const std::filesystem::path clean = p.lexically_normal();
  // After normalising, a step out of the folder can stand only at the front: "a/../../b" becomes
  // "../b" and fails, "a/../b" becomes "b" and passes.
  return clean.empty() || *clean.begin() != "..";
}

Error checkRequestHeaders(const Manifest& manifest) {
  const auto& rules = manifest.RequestHeaders;
  for (size_t i = 0; i < rules.size(); i++) {
    const RequestHeaders& rule = rules[i];
    const int n = static_cast<int>(i);
    if (rule.Hosts.empty() || rule.Headers.empty()) return Errorf("requestHeaders[%d] needs hosts and headers", n);
    for (const std::string& kind : rule.Kinds) {
      if (kind != "image" && kind != "audio") return Errorf("requestHeaders[%d]: kind %q isn't image or audio", n, kind);
    }
    for (const std::string& host : rule.Hosts) {
      if (host.starts_with("{setting:")) {
        // 9 is the length of "{setting:", so "{setting:server}" leaves "server}" and then the key
        // "server". The host it will stand for is unknown here, so the host checks further down
        // are skipped.
        const std::string_view rest = std::string_view(host).substr(9);
        const bool closed = rest.ends_with("}");
        const std::string_view key = closed ? rest.substr(0, rest.size() - 1) : rest;
        if (!closed || key.empty() || key.find_first_of("{}") != std::string_view::npos) {
          return Errorf("requestHeaders[%d]: host %q is neither a host nor {setting:key}", n, host);
        }
        continue;
      }
      if (host == "*" || host.find_first_of("{}/:") != std::string::npos) {
        return Errorf("requestHeaders[%d]: host %q isn't a host or *.domain", n, host);
      }
      if (!manifest.Permissions.coversPattern(host)) {
        return Errorf("requestHeaders[%d]: host %q is outside the network permission", n, host);
      }
    }
    for (const auto& [name, value] : rule.Headers) {
      const std::string l = asciiLower(name);
      if (l == "host" || l == "content-length") return Errorf("requestHeaders[%d]: %s isn't a header it can set", n, name);
    }
  }
  return {};
}

}  // namespace vozo::plugin

namespace vozo::json {

void Codec<plugin::Programs>::write(Writer& w, const plugin::Programs& v) { Codec<std::vector<std::string>>::write(w, v.list); }

Error Codec<plugin::Programs>::read(const Value& j, plugin::Programs& v) {
  if (j.is_boolean()) {
    v.list = j.get<bool>() ? std::vector<std::string>{"*"} : std::vector<std::string>{};
    return {};
  }
  // An empty list passes too, since all_of holds for no elements; a number, a string or an object
  // is refused and v keeps what it had.
  if (j.is_array() && std::all_of(j.begin(), j.end(), [](const Value& e) { return e.is_string() || e.is_null(); })) {
    return Codec<std::vector<std::string>>::read(j, v.list);
  }
  return Error::New("process is a list of programs, or true for any");
}

}  // namespace vozo::json

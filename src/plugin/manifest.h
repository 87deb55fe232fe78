// A plug-in's "plugin.json": what it is called, what it offers the user,
// which hosts it may reach and which programs it may start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/json_fields.h"
#include "music/music.h"

namespace vozo::plugin {

// Program patterns a plug-in may start. Each entry is "*" (any program), a
// bare name or glob ("ffmpeg", "yt-*"), or a path or path glob holding a
// separator (relative ones are taken inside the plug-in folder). In JSON,
// true stands for ["*"] and false for none.
struct Programs {
  std::vector<std::string> list;

  // Whether the list holds "*".
  bool Any() const;
  // Whether `program` may start for the plug-in in folder `dir`. A relative
  // request holding a separator must already be joined to `dir`.
  bool Allows(const std::filesystem::path& dir, std::string_view program) const;

  friend bool operator==(const Programs&, const Programs&) = default;
};

// What a plug-in may reach.
struct Permissions {
  // Hosts for the script's web requests: a host name, "*.domain" (every host
  // below the domain, not the domain itself) or "*".
  std::vector<std::string> Network;
  Programs Process;

  // Whether the network list reaches `host` (compared in lower case).
  bool reaches(std::string_view host) const;
  // Whether the network list covers a rule's host or "*.domain" pattern.
  bool coversPattern(std::string_view pattern) const;

  friend bool operator==(const Permissions&, const Permissions&) = default;
};

// One rule of headers added to the program's own image and audio requests
// for the plug-in.
struct RequestHeaders {
  std::vector<std::string> Hosts;
  std::vector<std::string> Kinds;
  std::map<std::string, std::string> Headers;

  friend bool operator==(const RequestHeaders&, const RequestHeaders&) = default;
};

struct Manifest : music::Info {
  std::string Main;
  std::string Icon;
  std::string MinAppVersion;
  plugin::Permissions Permissions;
  std::vector<plugin::RequestHeaders> RequestHeaders;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The error of a plug-in that needs a newer program.
struct NeedsNewerApp {
  std::string Plugin;
  std::string Version;
  std::string Message() const;
};

// The kind every NeedsNewerApp error unwraps to (test with Is).
inline const Error ErrNeedsNewerApp = Error::New("needs a newer Vozo Music");
// The error value of a NeedsNewerApp record: its text is the record's
// message, it unwraps to ErrNeedsNewerApp, and AsNeedsNewerApp finds the
// record again.
Error MakeNeedsNewerApp(NeedsNewerApp record);
std::optional<NeedsNewerApp> AsNeedsNewerApp(const Error& err);

// A version: an optional "v", then numbers joined by "." ("0.1.8", "v1.10").
std::optional<std::vector<uint64_t>> ParseVersion(std::string_view text);
// Compares two parsed versions number by number, a missing number counting
// as 0: negative, zero or positive.
int CompareVersions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);

// Whether `id` may name a plug-in: a letter or digit, then letters, digits,
// "_", "." and "-".
bool ValidId(std::string_view id);

// Whether `path` is a relative path that stays inside the folder it is
// taken in (not empty, not absolute, no ".." step leaving it).
bool LocalPath(std::string_view path);

// Checks the manifest's request header rules against its network
// permission; the first failing rule's message, or no error.
Error checkRequestHeaders(const Manifest& manifest);

constexpr auto JsonFields(const Permissions*) {
  return std::make_tuple(json::Field("network", &Permissions::Network, json::Write::OmitEmpty),
                         json::Field("process", &Permissions::Process, json::Write::OmitEmpty));
}

constexpr auto JsonFields(const RequestHeaders*) {
  return std::make_tuple(json::Field("hosts", &RequestHeaders::Hosts),
                         json::Field("kinds", &RequestHeaders::Kinds, json::Write::OmitEmpty),
                         json::Field("headers", &RequestHeaders::Headers));
}

constexpr auto JsonFields(const Manifest*) {
  using M = Manifest;
  return std::make_tuple(
      json::Field<M, std::string>("id", &M::ID),
      json::Field<M, std::string>("name", &M::Name),
      json::Field<M, std::string>("version", &M::Version, json::Write::OmitEmpty),
      json::Field<M, std::string>("playback", &M::Playback),
      json::Field<M, std::vector<music::Setting>>("settings", &M::Settings, json::Write::OmitEmpty),
      json::Field<M, std::vector<music::NavItem>>("navigation", &M::Navigation, json::Write::OmitEmpty),
      json::Field("main", &M::Main),
      json::Field("icon", &M::Icon, json::Write::OmitEmpty),
      json::Field("minAppVersion", &M::MinAppVersion, json::Write::OmitEmpty),
      json::Field("permissions", &M::Permissions, json::Write::OmitEmpty),
      json::Field("requestHeaders", &M::RequestHeaders, json::Write::OmitEmpty));
}

}  // namespace vozo::plugin

namespace vozo::json {

template <>
struct Codec<plugin::Programs> {
  static void write(Writer& w, const plugin::Programs& v);
  static Error read(const Value& j, plugin::Programs& v);
  static bool empty(const plugin::Programs& v) { return v.list.empty(); }
};

}  // namespace vozo::json

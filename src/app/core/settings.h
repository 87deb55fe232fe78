// "settings.json": every user setting, read over the defaults at start and
// written whenever a caller saves. UI thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "music/error.h"
#include "music/json_fields.h"
#include "music/result.h"

namespace vozo::app {

// A point in time written as RFC 3339 text with fractional seconds and the
// zone offset; the zero value (never) is left out of the file.
struct timeStamp {
  std::chrono::system_clock::time_point at{};

  bool zero() const { return at == std::chrono::system_clock::time_point{}; }
  friend bool operator==(const timeStamp&, const timeStamp&) = default;
};

std::string formatTimeStamp(const timeStamp& t);
Result<timeStamp> parseTimeStamp(std::string_view text);

struct settings {
  std::string language = "system";
  std::string source;
  bool captions = false;
  std::vector<std::string> disabledPlugins;
  timeStamp pluginsChecked;
  std::map<std::string, std::string> pluginUpdates;
  // The notch player does not exist here; its options are kept as found.
  bool notch = false;
  bool notchActivity = true;
  bool notchVirtual = false;
  bool notchGreeted = false;
  std::string quality = "high";
  std::string appearance = "system";
  bool growFromCover = false;
  bool smoke = false;
  bool lyricsStage = false;
  std::string stageStyle;
  std::string playerStyle;
  bool stageSparks = false;
  double volume = 0.8;
  bool normalize = true;
  bool hotComments = false;
  bool fog = false;
  std::string appIcon = "dock-and-menubar";
  int64_t cacheMB = 2048;
  std::vector<std::string> searchHistory;

  // Where the file is; empty when nothing may be written. Never written
  // into the file.
  std::filesystem::path path;

  // Writes the record to `path`: indented by two spaces, private to the
  // user (file 0600, folder 0700), put in place atomically. Nothing when
  // `path` is empty.
  Error save() const;
  // The same write, handed as a task to `run` (a worker) with the text made
  // now: the caller does not wait for the disk. Writes land in the order
  // they were asked for, on either path: a text asked for later is never
  // overwritten by one asked for before it. Failures are logged.
  void saveWith(const std::function<void(std::function<void()>)>& run) const;

  friend bool operator==(const settings&, const settings&) = default;
};

constexpr auto JsonFields(const settings*) {
  using json::Write;
  using S = settings;
  return std::make_tuple(
      json::Field("language", &S::language),
      json::Field("source", &S::source, Write::OmitEmpty),
      json::Field("captions", &S::captions),
      json::Field("disabledPlugins", &S::disabledPlugins, Write::OmitEmpty),
      json::Field("pluginsChecked", &S::pluginsChecked, Write::OmitEmpty),
      json::Field("pluginUpdates", &S::pluginUpdates, Write::OmitEmpty),
      json::Field("notch", &S::notch),
      json::Field("notchActivity", &S::notchActivity),
      json::Field("notchVirtual", &S::notchVirtual),
      json::Field("notchGreeted", &S::notchGreeted),
      json::Field("quality", &S::quality),
      json::Field("appearance", &S::appearance),
      json::Field("growFromCover", &S::growFromCover),
      json::Field("smoke", &S::smoke),
      json::Field("lyricsStage", &S::lyricsStage),
      json::Field("stageStyle", &S::stageStyle, Write::OmitEmpty),
      json::Field("playerStyle", &S::playerStyle, Write::OmitEmpty),
      json::Field("stageSparks", &S::stageSparks, Write::OmitEmpty),
      json::Field("volume", &S::volume),
      json::Field("normalize", &S::normalize),
      json::Field("hotComments", &S::hotComments),
      json::Field("fog", &S::fog),
      json::Field("appIcon", &S::appIcon),
      json::Field("cacheMB", &S::cacheMB),
      json::Field("searchHistory", &S::searchHistory, Write::OmitEmpty));
}

// The defaults overlaid with the file at `path` (none: the defaults, never
// saved). Keys match without regard to letter case; a file that cannot be
// decoded is kept aside as "<path>.bad" and the defaults are used; the
// volume is held to 0..1.
settings loadSettings(const std::optional<std::filesystem::path>& path);

// Reads the file at `path` and hands its text to `decode`. A file that
// cannot be read gives that error; a file `decode` refuses, one past
// `limit` bytes and anything not a regular file are set aside (setAside:
// "<path>.bad", earlier copies kept) with one log line, so a later save
// cannot overwrite what the user may still want, and the error comes back.
Error readOrSetAside(const std::filesystem::path& path, size_t limit,
                     const std::function<Error(std::string_view)>& decode);

// The most the settings file may hold: a few kilobytes are usual.
inline constexpr size_t kSettingsLimit = size_t{4} << 20;

}  // namespace vozo::app

namespace vozo::json {

template <>
struct Codec<app::timeStamp> {
  static void write(Writer& w, const app::timeStamp& v);
  static Error read(const Value& j, app::timeStamp& v);
  static bool empty(const app::timeStamp& v) { return v.zero(); }
};

}  // namespace vozo::json

/*
 * Reads and writes the settings as JSON files, and gives time stamps their text form there. A file
 * that cannot be decoded is set aside and the defaults are used. Saves may run at once or through
 * a runner the caller supplies; both take a number from one shared counter, by which a late write
 * of older settings is dropped.
 */
#include "app/core/settings.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "music/files.h"
#include "music/format.h"
#include "music/log.h"
#include "plugin/plugin.h"
#include "music/json.h"

namespace vozo::app {

namespace fs = std::filesystem;
using namespace std::chrono;

std::string formatTimeStamp(const timeStamp& t) {
  // Rounding down keeps the fraction positive before 1970 as well: a quarter second before the
  // epoch becomes second -1 plus 750000000 ns.
  const auto secs = floor<seconds>(t.at);
  const int64_t nanos = duration_cast<nanoseconds>(t.at - secs).count();
  const std::time_t tt = system_clock::to_time_t(secs);
  std::tm local{};
  ::localtime_r(&tt, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out = date;
  if (nanos != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%09lld", static_cast<long long>(nanos));
    // Half a second prints as ".500000000" and is cut to ".5". The cutting stops at a digit, since
    // a fraction of zero never gets here.
    std::string f = frac;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  const long off = local.tm_gmtoff;
  if (off == 0) return out + "Z";
  // Offsets lie within a day, so the hours take two digits; the buffer
  // holds any long the compiler might fear.
  char zone[48];
  // The sign is written apart from the hours, which would lose it below one hour: -1800 gives
  // "-00:30".
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", off < 0 ? '-' : '+', std::labs(off) / 3600, (std::labs(off) % 3600) / 60);
  return out + zone;
}

Result<timeStamp> parseTimeStamp(std::string_view text) {
  const Error bad = Error::New("not a time: " + std::string(text));
  std::tm tm{};
  int y, mo, d, h, mi, s;
  int used = 0;
  const std::string str(text);
  // Six numbers filling exactly 19 characters are required, so a date with one-digit fields such
  // as "2024-1-2" is refused.
  if (std::sscanf(str.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19) {
    return bad;
  }
  size_t i = 19;
  int64_t nanos = 0;
  if (i < str.size() && str[i] == '.') {
    // The first digit is worth 100000000 ns, so ".25" gives 250000000. From the tenth digit on the
    // scale is 0 and further digits add nothing.
    int64_t scale = 100000000;
    ++i;
    const size_t start = i;
    while (i < str.size() && str[i] >= '0' && str[i] <= '9') {
      nanos += (str[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == start) return bad;
  }
  long offset = 0;
  if (i < str.size() && (str[i] == 'Z' || str[i] == 'z')) {
    ++i;
  } else if (i + 6 == str.size() && (str[i] == '+' || str[i] == '-') && str[i + 3] == ':') {
    const int oh = std::atoi(str.substr(i + 1, 2).c_str());
    const int om = std::atoi(str.substr(i + 4, 2).c_str());
    offset = (oh * 3600 + om * 60) * (str[i] == '-' ? -1 : 1);
    i += 6;
  } else {
    return bad;
  }
  if (i != str.size()) return bad;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // The fields are first read as if they were UTC and the offset is then taken off: 12:00 at
  // +02:00 is 10:00 UTC.
  const std::time_t utc = ::timegm(&tm);
  timeStamp t;
  t.at = system_clock::from_time_t(utc - offset) + duration_cast<system_clock::duration>(nanoseconds(nanos));
  return t;
}

Error readOrSetAside(const fs::path& path, size_t limit, const std::function<Error(std::string_view)>& decode) {
  Result<std::string> text = readFile(path, limit);
  Error err;
  if (text) {
    err = decode(*text);
    if (!err) return {};
  } else {
    err = text.error();
    // Other read failures return with the file left where it is, as they say nothing about its
    // contents.
    if (!Is(err, ErrNotAFile()) && !Is(err, ErrTooLarge())) return err;
  }
  Result<fs::path> aside = setAside(path);
  if (!aside) {
    log::Printf("app: %s cannot be read (%v); setting it aside failed: %v", path.filename().string(), err,
                aside.error());
  } else {
    log::Printf("app: %s cannot be read (%v); kept aside as %s", path.filename().string(), err, aside->string());
  }
  // The caller gets the first error whether or not the file could be set aside.
  return err;
}

settings loadSettings(const std::optional<fs::path>& path) {
  settings s;
  if (!path) return s;
  // Decoded into a copy, so a file that fails halfway leaves none of its values behind.
  settings read = s;
  const Error err = readOrSetAside(*path, kSettingsLimit, [&](std::string_view text) { return json::Unmarshal(text, read); });
  if (!err) s = std::move(read);
  // Not a number between silence and full scale would amplify or invert.
  if (!(s.volume >= 0)) s.volume = 0;
  if (s.volume > 1) s.volume = 1;
  // Set after the decoded values are moved in, which would overwrite it. Without a path, saving
  // does nothing.
  s.path = *path;
  return s;
}

namespace {

// The settings files' writes, numbered as they are asked for: a write that
// reaches the disk after a later one has is dropped.
struct writes {
  // One counter serves all the files; the numbers are compared per path.
  std::atomic<uint64_t> asked{0};
  // Held while a file is written, so that no two writes of it overlap.
  std::mutex mu;
  std::map<fs::path, uint64_t> written;  // guarded by mu
};

writes& order() {
  static writes w;
  return w;
}

Error writeInOrder(const fs::path& path, const std::string& text, uint64_t turn) {
  writes& w = order();
  std::lock_guard lock(w.mu);
  uint64_t& last = w.written[path];
  // If turn 5 is on disk when turn 4 arrives, 4 is dropped and counts as a success, since newer
  // settings are already stored.
  if (turn < last) return {};
  if (Error err = plugin::MakePrivateDir(path.parent_path())) return err;
  if (Error err = writeAtomic(path, text, 0600)) return err;
  // Recorded after the write succeeded, so a failed later write does not block an earlier one
  // still to come.
  last = turn;
  return {};
}

}  // namespace

Error settings::save() const {
  if (path.empty()) return {};
  return writeInOrder(path, json::MarshalIndent(*this, "  "), ++order().asked);
}

void settings::saveWith(const std::function<void(std::function<void()>)>& run) const {
  if (path.empty()) return;
  // The text and the turn are fixed before `run` is called. The task holds copies and never
  // touches these settings, which may change or go away before it runs.
  run([file = path, text = json::MarshalIndent(*this, "  "), turn = ++order().asked] {
    if (Error err = writeInOrder(file, text, turn)) log::Printf("app: saving settings: %v", err);
  });
}

}  // namespace vozo::app

namespace vozo::json {

void Codec<app::timeStamp>::write(Writer& w, const app::timeStamp& v) { w.String(app::formatTimeStamp(v)); }

Error Codec<app::timeStamp>::read(const Value& j, app::timeStamp& v) {
  if (!j.is_string()) return TypeError(j, "time");
  Result<app::timeStamp> t = app::parseTimeStamp(j.get_ref<const std::string&>());
  if (!t) return t.error();
  // Assigned once the text has parsed, so a failure leaves the old value.
  v = *t;
  return {};
}

}  // namespace vozo::json

/*
 * Joins and splits station keys, and turns a key into a feed. A feed call looks up the library at
 * once, asks the station in a task given to hooks.go, then reports and delivers in a task given to
 * hooks.post. Parts and hooks are captured by value, so the feed does not depend on the caller's
 * variables.
 */
#include "player/radio_feed.h"

#include <algorithm>

#include "i18n/i18n.h"

namespace vozo::player {

namespace {
constexpr int kStationTries = 3;

bool anyPlayable(const std::vector<music::Track>& list) {
  return std::any_of(list.begin(), list.end(), [](const music::Track& t) { return !t.Unavailable; });
}
}  // namespace

radioKey splitRadioKey(const std::string& key) {
  auto first = key.find('\0');
  if (first == std::string::npos) return {};
  auto second = key.find('\0', first + 1);
  // A third NUL is refused as well, so a name holding one gives empty parts. "a\0b\0c" has its
  // NULs at 1 and 3 and splits into a, b and c.
  if (second == std::string::npos || key.find('\0', second + 1) != std::string::npos) return {};
  return {key.substr(0, first), key.substr(first + 1, second - first - 1), key.substr(second + 1)};
}

std::string makeRadioKey(const std::string& library, const std::string& station, const std::string& name) {
  std::string key = library;
  key += '\0';
  key += station;
  key += '\0';
  key += name;
  return key;
}

Feed radioFeed(const std::string& key, radioHooks hooks) {
  radioKey parts = splitRadioKey(key);
  return [parts, hooks](Deliver deliver) {
    auto lib = hooks.library ? hooks.library(parts.library) : nullptr;
    if (!lib) {
      deliver({});
      return;
    }
    hooks.go([parts, hooks, lib, deliver] {
      std::vector<music::Track> last;
      Error err;
      for (int i = 0; i < kStationTries; i++) {
        auto answer = lib->StationNext(parts.station);
        if (!answer.ok()) {
          err = answer.error();
          break;
        }
        last = *answer;
        if (anyPlayable(last)) break;
      }
      // After an error this leaves nothing, because an earlier answer with a playable track would
      // have ended the loop.
      std::erase_if(last, [](const music::Track& t) { return t.Unavailable; });
      hooks.post([parts, hooks, err, last, deliver] {
        if (err && hooks.problem) hooks.problem(parts.library, err, i18n::T("The station didn't answer"));
        deliver(last);
      });
    });
  };
}

}  // namespace vozo::player

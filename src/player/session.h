// The saved state of the player, kept by the application in its session file.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "music/json_fields.h"
#include "music/music.h"

namespace vozo::player {

// 0 off, 1 all, 2 one.
using RepeatMode = int;
inline constexpr RepeatMode kRepeatOff = 0;
inline constexpr RepeatMode kRepeatAll = 1;
inline constexpr RepeatMode kRepeatOne = 2;

struct Session {
  std::vector<music::Track> Queue;
  std::vector<int64_t> Order;  // each entry an index into Queue
  int64_t At = 0;              // place in Order of the current entry
  bool Shuffle = false;
  RepeatMode Repeat = kRepeatOff;
  int64_t Position = 0;        // milliseconds
  std::string Radio;           // key of the attached station; empty when none

  friend bool operator==(const Session&, const Session&) = default;
};

constexpr auto JsonFields(const Session*) {
  return std::make_tuple(
      json::Field("queue", &Session::Queue),
      json::Field("order", &Session::Order),
      json::Field("at", &Session::At),
      json::Field("shuffle", &Session::Shuffle),
      json::Field("repeat", &Session::Repeat),
      json::Field("position", &Session::Position),
      json::Field("radio", &Session::Radio, json::Write::OmitEmpty));
}

}  // namespace vozo::player

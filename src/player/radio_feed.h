// The feed of a radio station, as the radio views hand it to the player and
// the session restore attaches it again: it asks the station's library for
// its next tracks on a worker task and delivers them on the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "music/error.h"
#include "music/source.h"
#include "player/player.h"

namespace vozo::player {

// The parts of a radio key: library id, NUL, station id, NUL, station name.
struct radioKey {
  std::string library;
  std::string station;
  std::string name;
};
// A key of any other shape gives empty parts.
radioKey splitRadioKey(const std::string& key);
std::string makeRadioKey(const std::string& library, const std::string& station, const std::string& name);

// What a station feed needs of the application.
struct radioHooks {
  // The enabled library with that id; none when there is none.
  std::function<std::shared_ptr<music::Source>(const std::string& libraryId)> library;
  // Runs a task in the background (on a task the application owns).
  std::function<void(Task)> go;
  // Runs a task on the UI thread.
  TaskRunner post;
  // Reports a failed station call with the user's message.
  std::function<void(const std::string& libraryId, const Error& err, const std::string& message)> problem;
};

// The feed of the station the key names. Each call asks StationNext up to
// three times, until an answer holds a playable track, and delivers exactly
// once: the playable tracks of the last answer, possibly none.
Feed radioFeed(const std::string& key, radioHooks hooks);

}  // namespace vozo::player

// Setting a notifying property of a core object.
//
// Threads: the owner's thread.
#pragma once

#include <utility>

namespace vozo::app {

// Sets a field and tells its readers only when the value differs.
template <class Owner, class T, class Signal>
void store(Owner* owner, T& field, T value, Signal changed) {
  if (field == value) return;
  field = std::move(value);
  (owner->*changed)();
}

}  // namespace vozo::app

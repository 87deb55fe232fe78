// The process-wide logger: one line per call on standard error, prefixed
// with the local date and time ("2006/01/02 15:04:05 "). Safe from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "music/format.h"

namespace vozo::log {

// Writes one line (a newline is added when missing).
void Print(std::string_view line);
// Writes the line and ends the process with exit status 1.
[[noreturn]] void Fatal(std::string_view line);

template <class... A>
void Printf(std::string_view format, const A&... args) {
  Print(Sprintf(format, args...));
}

template <class... A>
[[noreturn]] void Fatalf(std::string_view format, const A&... args) {
  Fatal(Sprintf(format, args...));
}

// Sends every line (without prefix and newline) to `sink` instead of
// standard error; an empty function restores standard error. For tests.
void SetSinkForTest(std::function<void(std::string_view)> sink);

}  // namespace vozo::log

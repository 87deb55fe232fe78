// Faults of the embedded icon data stop the program: the files are compiled
// in, so there is nothing a user could do about them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vozo::app::icon {

[[noreturn]] inline void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vozo::app::icon

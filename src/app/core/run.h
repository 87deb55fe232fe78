// The program's start-up: single instance, the application record, the
// engine's hooks, the deep-link scheme, the main loop and shutdown.
#pragma once

#include "music/error.h"

namespace vozo::app {

// Runs the program until its main loop ends. A later launch hands its
// arguments to the running one and returns at once without an error.
Error Run(int argc, char** argv);

}  // namespace vozo::app

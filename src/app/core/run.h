// The program's start-up: single instance, the application record, the
// engine's hooks, the deep-link scheme, the main loop and shutdown.
#pragma once

#include <functional>

#include "music/error.h"

namespace vozo::app {

class Router;

// Runs the program until its main loop ends, its window made of `views`
// (App::options::views). A later launch hands its arguments to the running
// one and returns at once without an error.
Error Run(int argc, char** argv, std::function<void(Router&)> views);

}  // namespace vozo::app

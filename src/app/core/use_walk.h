// The scripted walk the start-up benchmark measures memory after: with
// VOZO_WALK_AFTER naming a number of seconds, that long after the ready step
// the program opens and closes every page, the search dialog and every
// now-playing pane ten times and plays ten songs, then writes "walk done"
// to standard error. Without it nothing happens.
#pragma once

namespace vozo::app {

class App;

// Plans the walk when VOZO_WALK_AFTER is set; returns at once. UI thread.
void planUseWalk(App& app);

}  // namespace vozo::app

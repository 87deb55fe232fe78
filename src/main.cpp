// Vozo Music: runs the application and ends with a fatal log line when it fails.
#include <QtQml/qqmlextensionplugin.h>
#include <malloc.h>

#include "core/run.h"
#include "core/startup_timeline.h"
#include "music/log.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)

int main(int argc, char** argv) {
  vozo::app::timeline::mark("main");
  // glibc gives each thread that allocates its own heap, up to eight per
  // core; a player's threads allocate little and briefly, and memory one of
  // them freed stayed behind in its heap where the others could not reuse
  // it. Two heaps keep the window and the rest apart without that waste.
  mallopt(M_ARENA_MAX, 2);
  if (vozo::Error err = vozo::app::Run(argc, argv)) vozo::log::Fatal(err.Message());
  return 0;
}

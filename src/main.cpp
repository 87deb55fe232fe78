// Vozo Music: runs the application and ends with a fatal log line when it fails.
#include <QtQml/qqmlextensionplugin.h>

#include "core/run.h"
#include "core/startup_timeline.h"
#include "music/log.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)

int main(int argc, char** argv) {
  vozo::app::timeline::mark("main");
  if (vozo::Error err = vozo::app::Run(argc, argv)) vozo::log::Fatal(err.Message());
  return 0;
}

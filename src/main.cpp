// Vozo Music: runs the application and ends with a fatal log line when it fails.
#include <QtQml/qqmlextensionplugin.h>

#include "app/core/run.h"
#include "app/core/startup_timeline.h"
#include "music/log.h"
#include "app/views/views.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

int main(int argc, char** argv) {
  vozo::app::timeline::mark("main");
  if (vozo::Error err = vozo::app::Run(argc, argv, vozo::app::registerViews)) vozo::log::Fatal(err.Message());
  return 0;
}

// The system dialogs (choose a folder, save a file) are Qt Quick Dialogs made
// over the main window from a line of QML.
#pragma once

#include <string>

#include "music/result.h"

class QObject;

namespace vozo::app {

class App;

// Makes the dialog `qml` over the main window, titled and with its accept
// button labelled; owned by the window, not yet open. `what` names it in
// errors. UI thread only.
Result<QObject*> makeWindowDialog(App& app, const std::string& what, const char* qml, const std::string& title,
                                  const std::string& acceptLabel);

}  // namespace vozo::app

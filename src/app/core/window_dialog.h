// The system dialogs the application asks through (save a file) are small
// QML files of the module over Qt Quick Dialogs, made over the main window.
#pragma once

#include <string>

#include "music/result.h"

class QObject;

namespace vozo::app {

class App;

// The save dialog's file in the module.
extern const char* const saveDialogFile;

// Makes the dialog of the kit's file `qml` over the main window, titled
// and with its accept button labelled; owned by the window, not yet open.
// `what` names it in errors. UI thread only.
Result<QObject*> makeWindowDialog(App& app, const std::string& what, const char* qml, const std::string& title,
                                  const std::string& acceptLabel);

}  // namespace vozo::app

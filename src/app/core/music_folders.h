// Adding music folders to the local library: the system's chooser for
// folders and the replaceable step that shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "music/result.h"

namespace vozo::app {

class App;

// The system's chooser for folders, titled "Add a Music Folder" with the
// button "Add"; waits on the calling worker task for the user (the chooser
// runs on the UI thread). A cancelled chooser gives no folders.
Result<std::vector<std::string>> openFolderChooser(App& app);

// How folders are asked for: hands the chosen paths to `done` on the UI
// thread, and a cancelled or failed choice to nobody. By default the
// chooser on a worker task; tests and automated runs put their own here.
extern std::function<void(App&, std::function<void(std::vector<std::string>)>)> pickFolders;

// Asks for music folders and adds them to the local library, then tells the
// views; returns at once. Nothing without a local library.
void addMusicFolder(App& app);

}  // namespace vozo::app

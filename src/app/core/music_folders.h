// Adding music folders to the local library: the desktop's chooser for
// folders and the replaceable steps that show it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vozo::app {

class App;

// What the folder chooser is asked: its title, its accept button and the
// folder it opens in.
struct folderAsk {
  std::string title;
  std::string accept;
  std::string start;
};

// The desktop's own chooser for one folder (through the desktop portal or
// the platform theme where one is offered, else Qt's own, where the folder
// one is in can be chosen). Runs its own event loop on the UI thread until
// the user answers; an empty path when the user cancelled.
std::string chooseFolder(const folderAsk& ask, const App& app);

// Shows the chooser; tests put their own here so that no real dialog opens.
extern std::function<std::string(const folderAsk&, const App&)> askFolder;

// How folders are asked for: hands the chosen paths to `done` on the UI
// thread, and a cancelled choice to nobody. By default `askFolder` from the
// event loop, out of the click that asked; tests and automated runs put
// their own here.
extern std::function<void(App&, std::function<void(std::vector<std::string>)>)> pickFolders;

// Asks for music folders and adds them to the local library, then tells the
// views; returns at once. Nothing without a local library.
void addMusicFolder(App& app);

}  // namespace vozo::app

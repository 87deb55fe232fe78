// The application menu bar and the tray's menu, built as plain data in the
// current language, and the actions the desktop performs for standard roles.
#pragma once

#include <QKeySequence>
#include <QVariantList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vozo::app {

class App;

// One entry of a menu: an item, a separator or a submenu.
struct menuItem {
  std::string Label;
  std::string Type;         // "separator" for a separator
  std::string Role;         // a standard action the application performs itself
  std::string Accelerator;  // "CmdOrCtrl+N": CmdOrCtrl is Control here
  std::vector<menuItem> Submenu;
  std::function<void()> Click;
};
using menu = std::vector<menuItem>;

// The five menus of the menu bar for `app`, labels in the current language.
menu appMenu(App& app);
// The tray's menu: open, transport, like, settings, updates, quit.
menu trayMenuOf(App& app);

// The key sequence of an accelerator ("CmdOrCtrl+Right" is Ctrl+Right);
// empty for an empty or unknown one.
QKeySequence keysOf(std::string_view accelerator);

// The shortcuts of a menu bar's items: maps of top (the menu), index (the
// item) and keys.
QVariantList acceleratorsOf(const menu& bar);

// Performs a standard role ("about", "quit", "undo", "minimize", "front"...)
// on the application's main window. UI thread.
void performRole(App& app, std::string_view role);

}  // namespace vozo::app

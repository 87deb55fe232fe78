/*
 * Builds the application's menu bar and the tray's menu as plain values, turns their accelerator
 * texts into Qt key sequences and carries out the entries that name a role. An entry acts through
 * its Click function or through a role, which performRole matches by its exact text. The Click
 * functions hold the App by reference, so the App must outlive each menu built from it. Texts and
 * the update entry are settled when a menu is built, while the player and the window are looked up
 * at the click.
 */
#include "app/core/menu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QQuickWindow>

#include "app/core/app.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/core/likes.h"
#include "app/core/now_playing.h"
#include "app/core/playlist_edits.h"
#include "app/core/updates.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

namespace {

std::string appName() { return QGuiApplication::applicationDisplayName().toStdString(); }

menuItem separator() {
  menuItem m;
  m.Type = "separator";
  return m;
}

menuItem item(std::string label, std::function<void()> action, std::string accelerator = "") {
  menuItem m;
  m.Label = std::move(label);
  m.Accelerator = std::move(accelerator);
  m.Click = std::move(action);
  return m;
}

// Leaves Click unset: the entry does its work through the role text, which has to be one that
// performRole compares against, or nothing happens.
menuItem role(std::string label, std::string role, std::string accelerator = "") {
  menuItem m;
  m.Label = std::move(label);
  m.Role = std::move(role);
  m.Accelerator = std::move(accelerator);
  return m;
}

menuItem submenu(std::string label, menu items) {
  menuItem m;
  m.Label = std::move(label);
  m.Submenu = std::move(items);
  return m;
}

// Fetches the player anew at each click, so a menu built before there was a player works once
// there is one; until then the click does nothing.
void withPlayer(App& app, void (player::Player::*op)()) {
  if (const auto& pl = app.pl()) ((*pl).*op)();
}

// Brings the application to the front without changing what it shows.
void focusApp(App& app) {
  // A hidden window stays hidden here; only one already visible is raised and given the focus.
  if (QQuickWindow* w = app.win(); w && w->isVisible()) {
    w->raise();
    w->requestActivate();
  }
}

}  // namespace

menu appMenu(App& app) {
  using i18n::T;
  using i18n::Tf;
  const std::string name = appName();

  menu first;
  first.push_back(role(Tf("About %s", name), "about"));
  // Read once per build: an entry for updates that become available later needs the menu built
  // again.
  if (app.shell()->updates()->available()) {
    first.push_back(item(T("Check for Updates…"), [&app] { app.shell()->updates()->check(); }));
  }
  first.push_back(separator());
  first.push_back(item(T("Settings…"), [&app] { app.settingsWindow()->open(); }, "CmdOrCtrl+,"));
  first.push_back(separator());
  first.push_back(role(Tf("Quit %s", name), "quit"));

  menu file{item(T("New Playlist…"), [&app] {
    app.showMain();
    app.nowPlaying()->setOpen(false);
    app.playlistEdits()->newPlaylist(std::nullopt);
  }, "CmdOrCtrl+N")};

  menu edit{role(T("Undo"), "undo"), role(T("Redo"), "redo"), separator(),
            role(T("Cut"), "cut"), role(T("Copy"), "copy"), role(T("Paste"), "paste"),
            role(T("Select All"), "selectAll")};

  menu controls{
      item(T("Play/Pause"), [&app] { withPlayer(app, &player::Player::TogglePlay); }),
      item(T("Next"), [&app] { withPlayer(app, &player::Player::Next); }, "CmdOrCtrl+Right"),
      item(T("Previous"), [&app] { withPlayer(app, &player::Player::Prev); }, "CmdOrCtrl+Left"),
      separator(),
      item(T("Like/Unlike"), [&app] { app.likes()->likeCurrent(); }, "CmdOrCtrl+D"),
      separator(),
      item(T("Shuffle"), [&app] { withPlayer(app, &player::Player::ToggleShuffle); }),
      item(T("Change Repeat Mode"), [&app] { withPlayer(app, &player::Player::CycleRepeat); }),
      separator(),
      item(T("Now Playing"), [&app] {
        app.showMain();
        // Open closes and closed opens, but only with a current track; without a player or a track
        // the result is false either way, so the view closes or stays closed.
        const bool hasTrack = app.pl() && app.pl()->Current().has_value();
        app.nowPlaying()->setOpen(!app.nowPlaying()->isOpen() && hasTrack);
      }, "CmdOrCtrl+L"),
  };

  menu window{role(T("Minimize"), "minimize"), role(T("Zoom"), "zoom"), role(T("Close"), "close"),
              separator(),
              item(name, [&app] { app.showMain(); }, "CmdOrCtrl+0"),
              role(T("Bring All to Front"), "front")};

  return {submenu(name, std::move(first)), submenu(T("File"), std::move(file)), submenu(T("Edit"), std::move(edit)),
          submenu(T("Controls"), std::move(controls)), submenu(T("Window"), std::move(window))};
}

// Gives its entries no accelerators, unlike the same actions in appMenu.
menu trayMenuOf(App& app) {
  using i18n::T;
  using i18n::Tf;
  const std::string name = appName();
  menu m{
      item(Tf("Open %s", name), [&app] { app.showMain(); }),
      separator(),
      item(T("Play/Pause"), [&app] { withPlayer(app, &player::Player::TogglePlay); }),
      item(T("Next"), [&app] { withPlayer(app, &player::Player::Next); }),
      item(T("Previous"), [&app] { withPlayer(app, &player::Player::Prev); }),
      item(T("Like/Unlike"), [&app] { app.likes()->likeCurrent(); }),
      separator(),
      item(T("Settings…"), [&app] {
        // Comes before the settings open, so that the main window is raised first and does not
        // cover them.
        focusApp(app);
        app.settingsWindow()->open();
      }),
  };
  if (app.shell()->updates()->available()) {
    m.push_back(item(T("Check for Updates…"), [&app] {
      focusApp(app);
      app.shell()->updates()->check();
    }));
  }
  m.push_back(separator());
  // Quitting from inside the menu's own event would pull the menu away under
  // itself; the request waits for the main loop.
  m.push_back(item(Tf("Quit %s", name),
                   [&app] { QMetaObject::invokeMethod(&app, &App::quit, Qt::QueuedConnection); }));
  return m;
}

// Only a leading "CmdOrCtrl" is replaced: "CmdOrCtrl+Right" becomes "Ctrl+Right", which Qt reads
// as the Command key on macOS. An empty text gives an empty sequence, meaning no shortcut.
QKeySequence keysOf(std::string_view accelerator) {
  std::string text(accelerator);
  const std::string cmd = "CmdOrCtrl";
  if (text.rfind(cmd, 0) == 0) text = "Ctrl" + text.substr(cmd.size());
  return QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
}

// Quit, about and front are handled before the window check, so they work without a main window;
// the other roles need one. An unknown role falls through the table at the end and does nothing.
void performRole(App& app, std::string_view role) {
  QQuickWindow* w = app.win();
  if (role == "quit") {
    QMetaObject::invokeMethod(&app, &App::quit, Qt::QueuedConnection);
    return;
  }
  if (role == "about") {
    const QString name = QGuiApplication::applicationDisplayName();
    // QMessageBox is a widget and needs a QApplication; under a plain QGuiApplication the role
    // shows nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QMessageBox::about(nullptr, QString::fromStdString(i18n::Tf("About %s", name.toStdString())),
                         name + " " + QGuiApplication::applicationVersion());
    }
    return;
  }
  if (role == "front") {
    app.showMain();
    return;
  }
  if (!w) return;
  if (role == "minimize") {
    w->showMinimized();
  } else if (role == "zoom") {
    // Toggles: a maximized window goes back to its normal size, one in another state is maximized.
    w->visibility() == QWindow::Maximized ? w->showNormal() : w->showMaximized();
  } else if (role == "close") {
    w->close();
  } else {
    // The editing roles act on whatever has the keyboard focus, as their
    // keys would.
    static const std::pair<std::string_view, QKeySequence::StandardKey> edits[] = {
        {"undo", QKeySequence::Undo}, {"redo", QKeySequence::Redo}, {"cut", QKeySequence::Cut},
        {"copy", QKeySequence::Copy}, {"paste", QKeySequence::Paste}, {"selectAll", QKeySequence::SelectAll}};
    for (const auto& [name, key] : edits) {
      if (name != role) continue;
      const QKeySequence seq(key);
      // A platform may have no binding for a standard key, and an empty sequence has no first
      // element to read.
      if (seq.isEmpty()) return;
      // Where the platform binds several combinations, the first one stands for the edit.
      const QKeyCombination combo = seq[0];
      QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers());
      QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers());
      // sendEvent delivers before it returns, so both events can live on the stack. The release
      // follows the press, as with a real key.
      QCoreApplication::sendEvent(w, &press);
      QCoreApplication::sendEvent(w, &release);
      return;
    }
  }
}

}  // namespace vozo::app

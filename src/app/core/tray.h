// The tray icon: its picture, its menu and its click. Owned by the shell.
//
// Threads: UI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "app/core/menu.h"

class QMenu;
class QSystemTrayIcon;

namespace vozo::app {

class Tray : public QObject {
  Q_OBJECT

 public:
  // build makes the tray's menu in the current language.
  Tray(std::function<menu()> build, QObject* parent);
  ~Tray() override;

  // Creates the icon once; without a tray on the desktop, logs and leaves
  // none, so that closing the window quits.
  void apply();
  // Gives the icon a fresh menu in the current language.
  void refresh();
  // Takes the icon off the desktop.
  void remove();
  // The menu as it would be made now.
  menu items() const { return build_(); }
  // The icon; none before apply or without a tray.
  QSystemTrayIcon* icon() const { return icon_.get(); }

  // Whether the desktop shows tray icons; replaceable for tests.
  void setAvailable(std::function<bool()> available) { available_ = std::move(available); }

 Q_SIGNALS:
  // The icon was clicked: the main window should show.
  void clicked();

 private:
  std::function<menu()> build_;
  std::function<bool()> available_;
  // Declared before the icon, so that the icon goes first.
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace vozo::app

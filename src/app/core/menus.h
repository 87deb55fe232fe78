// The menu bar of the main window: the five menus as the title bar draws
// them, their shortcuts, and running an item. Owned by the shell, reached from
// QML as `App.shell.menus`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string_view>

#include "app/core/menu.h"

namespace vozo::app {

class Menus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // One map per menu (label, items), each item a map (label, separator,
  // shortcut).
  Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
  // The items' shortcuts: maps of top, index and keys.
  Q_PROPERTY(QVariantList accelerators READ accelerators NOTIFY acceleratorsChanged)

 public:
  // build makes the menus in the current language; perform runs an item's
  // standard role.
  Menus(std::function<menu()> build, std::function<void(std::string_view role)> perform, QObject* parent);

  // Builds the menus afresh in the current language, replacing the ones
  // the title bar shows.
  void rebuild();
  const menu& bar() const { return bar_; }
  QVariantList items() const;
  QVariantList accelerators() const { return accelerators_; }
  // Runs item `index` of menu `top`; nothing for one that is not there.
  Q_INVOKABLE void activate(int top, int index);

 Q_SIGNALS:
  void itemsChanged();
  void acceleratorsChanged();

 private:
  std::function<menu()> build_;
  std::function<void(std::string_view)> perform_;
  menu bar_;
  QVariantList accelerators_;
};

}  // namespace vozo::app

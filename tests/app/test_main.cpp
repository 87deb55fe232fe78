// The application's tests need a full application object for windows, QML,
// menus and web pages, and the statically linked QML module imported once.
#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include "kit/kit.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // As in the program, GL contexts are shared only once a web page is asked for.
  QApplication app(argc, argv);
  vozo::app::kit::useFonts();
  return RUN_ALL_TESTS();
}

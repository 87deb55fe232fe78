// The application's tests need a full application object for windows, QML,
// menus and web pages, and the statically linked QML module imported once.
//
// A QML warning (a TypeError, a binding loop, an unresolved name) or a model
// tester's complaint fails the test that is running: such faults only print
// in the program, and a test that passes over them hides them.
#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "app/kit/kit.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace {

QtMessageHandler previous = nullptr;

// Messages Qt prints on its own for what is no fault of the QML.
constexpr std::array kQtInternal = {
    // An image whose picture cannot be had (a test's unreachable cover
    // address): the image provider's answer, printed by every Image for each
    // failed picture while the view shows its fallback.
    std::string_view("the picture could not be loaded"),
};

bool fromQml(const QMessageLogContext& context, std::string_view text) {
  const std::string_view category = context.category != nullptr ? context.category : "";
  const std::string_view file = context.file != nullptr ? context.file : "";
  return category.starts_with("qml") || category.starts_with("js") || category.starts_with("qt.qml") ||
         category == "qt.modeltest" || file.ends_with(".qml") || text.find(".qml:") != std::string_view::npos ||
         text.find("QML ") != std::string_view::npos || text.starts_with("QQml") ||
         text.starts_with("<Unknown File>");
}

void failOnQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previous != nullptr) previous(type, context, message);
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  const QByteArray utf8 = message.toUtf8();
  const std::string_view text(utf8.constData(), static_cast<size_t>(utf8.size()));
  if (!fromQml(context, text)) return;
  for (std::string_view known : kQtInternal) {
    if (text.find(known) != std::string_view::npos) return;
  }
  if (testing::UnitTest::GetInstance()->current_test_info() != nullptr) ADD_FAILURE() << "QML: " << text;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // As in the program, GL contexts are shared only once a web page is asked for.
  // Every test program of every build on the machine would share one
  // compiled-QML cache under the same name; a unit left there by another
  // build must never be what a test loads.
  qputenv("QML_DISABLE_DISK_CACHE", "1");
  QApplication app(argc, argv);
  vozo::app::kit::useFonts();
  previous = qInstallMessageHandler(failOnQmlWarnings);
  return RUN_ALL_TESTS();
}

/*
 * Builds a dialog from a QML file in the Kit resources, using the main window's own engine, and
 * hands it back with its title, accept label and parent window set.
 */
#include "app/core/window_dialog.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariant>

#include "app/core/app.h"

namespace vozo::app {

const char* const saveDialogFile = "SaveDialog.qml";

Result<QObject*> makeWindowDialog(App& app, const std::string& what, const char* qml, const std::string& title,
                                  const std::string& acceptLabel) {
  QQuickWindow* win = app.win();
  // Without a window there is no engine either, so one check covers both.
  QQmlEngine* engine = win ? qmlEngine(win) : nullptr;
  if (!engine) return Error::New("app: " + what + ": no main window");
  QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/Kit/") + QLatin1String(qml)));
  QObject* dialog = component.create();
  if (!dialog) return Error::New("app: " + what + ": " + component.errorString().toStdString());
  // The window now owns the dialog and deletes it when it goes; the returned pointer is valid no
  // longer than that.
  dialog->setParent(win);
  dialog->setProperty("title", QString::fromStdString(title));
  dialog->setProperty("acceptLabel", QString::fromStdString(acceptLabel));
  dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(win));
  return dialog;
}

}  // namespace vozo::app

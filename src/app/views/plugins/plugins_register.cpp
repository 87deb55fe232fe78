// What this folder brings to the window, by layer name.
#include "app/core/router.h"
#include "app/views/views.h"

namespace vozo::app {

namespace {

QUrl inModule(const char* file) { return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/%1").arg(QLatin1String(file))); }

}  // namespace

void registerPluginsViews(Router& router) {
  router.registerPage(Page::Plugins, inModule("PluginsPage.qml"));
  router.registerLayer("pluginDetail", inModule("PluginDetailLayer.qml"));
  router.registerLayer("install", inModule("InstallLayer.qml"));
}

}  // namespace vozo::app

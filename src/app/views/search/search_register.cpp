// What this folder brings to the window, by page kind and layer name.
#include "app/core/router.h"
#include "app/views/views.h"

namespace vozo::app {

namespace {

QUrl inModule(const char* file) { return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/%1").arg(QLatin1String(file))); }

}  // namespace

void registerSearchViews(Router& router) {
  router.registerPage(Page::Search, inModule("SearchPage.qml"));
  router.registerLayer(QStringLiteral("search"), inModule("SearchDialog.qml"));
}

}  // namespace vozo::app

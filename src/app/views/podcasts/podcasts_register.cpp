// What this folder brings to the window, by page kind.
#include "app/core/router.h"
#include "app/views/views.h"

namespace vozo::app {

namespace {

QUrl inModule(const char* file) { return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/%1").arg(QLatin1String(file))); }

}  // namespace

void registerPodcastsViews(Router& router) {
  router.registerPage(Page::Show, inModule("ShowPage.qml"));
  router.registerPage(Page::Shows, inModule("ShowsPage.qml"));
}

}  // namespace vozo::app

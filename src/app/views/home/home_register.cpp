// What this folder brings to the window, by page kind and layer name.
#include "app/core/app.h"
#include "app/core/browses.h"
#include "app/core/router.h"
#include "app/views/views.h"

namespace vozo::app {

namespace {

QUrl inModule(const char* file) { return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/%1").arg(QLatin1String(file))); }

}  // namespace

void registerHomeViews(Router& router) {
  router.registerPage(Page::Home, inModule("HomePage.qml"));
  // The home feed's radio hero and link deck rows.
  if (App* a = App::instance()) {
    a->browses()->registerKind(12, inModule("HomeRadioHero.qml"));
    a->browses()->registerKind(16, inModule("HomeLinkDeck.qml"));
  }
}

}  // namespace vozo::app

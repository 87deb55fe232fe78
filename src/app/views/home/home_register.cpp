// What this folder brings to the window, by page kind and layer name, and
// the home feed's own row kinds it draws.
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
  // The App registers its views while it is being made: its browses exist.
  if (App* app = App::instance()) {
    Browses* browses = app->browses();
    browses->registerKind(0, inModule("DailyCard.qml"));
    browses->registerKind(9, inModule("PlaylistExpand.qml"));
    browses->registerKind(12, inModule("HomeRadioHero.qml"));
    browses->registerKind(13, inModule("StationModes.qml"));
    browses->registerKind(15, inModule("LinkAccordion.qml"));
    browses->registerKind(16, inModule("HomeLinkDeck.qml"));
  }
}

}  // namespace vozo::app

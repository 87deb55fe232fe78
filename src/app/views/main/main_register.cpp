// What the window's frame brings to the router: the pages its navigation
// opens count as category pages, where a detail page's close button lands.
#include "app/core/router.h"
#include "app/views/main/nav_items.h"
#include "app/views/views.h"

namespace vozo::app {

void registerMainViews(Router& router) {
  router.registerLayer(QStringLiteral("signIn"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/SignInLayer.qml")));
  router.registerLayer(QStringLiteral("accountButton"),
                       QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/SourcesButton.qml")));
  router.setCategories([](Library* lib, const route& r) {
    for (const navItem& item : navItemsOf(lib)) {
      if (item.to.page == r.page && (r.page != Page::Browse || item.to.id == r.id)) return true;
    }
    return false;
  });
}

}  // namespace vozo::app

// What this folder brings to the window, by page kind.
#include "app/core/router.h"
#include "app/views/views.h"

namespace vozo::app {

namespace {

// The name is only pasted into the module's resource path, with no check here that such a file
// exists, so it must match the QML file's name exactly.
QUrl inModule(const char* file) { return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vozo/%1").arg(QLatin1String(file))); }

}  // namespace

// Pages are keyed by a Page value and layers by a plain string, which whoever opens a layer has to
// spell the same way.
void registerBrowseViews(Router& router) {
  router.registerPage(Page::Album, inModule("AlbumPage.qml"));
  router.registerPage(Page::Artist, inModule("ArtistPage.qml"));
  router.registerPage(Page::SavedAlbums, inModule("SavedAlbumsPage.qml"));
  router.registerLayer(QStringLiteral("peek"), inModule("PeekOverlay.qml"));
  router.registerLayer(QStringLiteral("naming"), inModule("PlaylistNameDialog.qml"));
  router.registerLayer(QStringLiteral("deleting"), inModule("PlaylistDeleteDialog.qml"));
  router.registerPage(Page::Browse, inModule("BrowsePage.qml"));
  router.registerPage(Page::Section, inModule("SectionPage.qml"));
}

}  // namespace vozo::app

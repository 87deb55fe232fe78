/*
 * Runs each view folder's registration in turn on the one router it is given, the main views first
 * and podcasts last.
 */
#include "app/views/views.h"

namespace vozo::app {

void registerViews(Router& router) {
  registerMainViews(router);
  registerHomeViews(router);
  registerSearchViews(router);
  registerPlaylistsViews(router);
  registerPagesViews(router);
  registerBrowseViews(router);
  registerNowPlayingViews(router);
  registerPluginsViews(router);
  registerRadioViews(router);
  registerPodcastsViews(router);
}

}  // namespace vozo::app

// The views the window is made of. Each view folder registers its own pages
// and layers with the router, and the program hands registerViews to the App
// (App::options::views), so that core names no view.
#pragma once

namespace vozo::app {

class Router;

// Every view's registrations, in one call.
void registerViews(Router& router);

// Each folder's own, called by registerViews.
void registerMainViews(Router& router);
void registerHomeViews(Router& router);
void registerSearchViews(Router& router);
void registerPlaylistsViews(Router& router);
void registerPagesViews(Router& router);
void registerBrowseViews(Router& router);
void registerNowPlayingViews(Router& router);
void registerPluginsViews(Router& router);
void registerRadioViews(Router& router);
void registerPodcastsViews(Router& router);

}  // namespace vozo::app

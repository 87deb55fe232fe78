// The header's navigation: the buttons a source gets from its own navigation
// entries (or, when it gives none, from the built-in pages), the glyph of an
// entry's icon name, and the titles of the built-in pages. UI thread only:
// they read the library records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/library.h"

namespace vozo::app {

// One navigation button: its glyph's name in the icon set, the label (its
// tooltip, accessible name and key) and the route it opens. A built-in page
// sets only the page; a browse page is Page::Browse with the source's page id.
struct navItem {
  std::string icon;
  std::string label;
  route to;

  friend bool operator==(const navItem&, const navItem&) = default;
};

// The page a built-in entry's name opens ("home", "playlists", "liked",
// "savedAlbums", "stations", "shows"); home for any other name.
Page builtinRoutePage(std::string_view name);

// The glyph for an entry's icon name, compared exactly; "music-2" for any
// other name and for none.
std::string navIcon(std::string_view name);

// The buttons of a source, in order; none without a library.
std::vector<navItem> navItemsOf(Library* lib);

// Whether the button shows as active: the shown route is its page (and, for
// a browse page, its page id) while the now-playing view is not shown.
bool navActive(const navItem& item, const route& shown, bool nowPlaying);

// The title of a built-in page ("liked", "savedAlbums", "stations",
// "shows") for the current source: the first titled entry of its navigation
// for that page, as the source gives it, else the page's own label in the
// current language. Empty for a name that is no built-in page.
std::string builtinTitle(Library* current, std::string_view key);

}  // namespace vozo::app

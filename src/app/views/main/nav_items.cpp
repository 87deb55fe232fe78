/*
 * Builds the header's buttons from a library's navigation entries, or from a default list of
 * built-in pages when it has none. Each entry is filtered by what the library can do, then given
 * an icon, a label and a route. The same route is what navActive compares with the shown one, so a
 * button lights up on the page it opens.
 */
#include "app/views/main/nav_items.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/kit/tables.h"
#include "i18n/i18n.h"

namespace vozo::app {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kIcons = {{
    {"home", "compass"},
    {"discover", "compass"},
    {"star", "star"},
    {"heart", "heart"},
    {"radio", "radio-tower"},
    {"album", "disc"},
    {"chart", "chart-bar"},
    {"clock", "clock"},
    {"history", "clock"},
    {"search", "search"},
    {"podcast", "podcast"},
    {"playlist", "playlist"},
    {"playlists", "playlist"},
    {"bookmark", "bookmark"},
    {"calendar", "calendar"},
    {"artist", "user"},
    {"recent", "clock"},
}};

// The home feed already offers the radio when one of its sections holds a station.
bool homeHasStations(const Library& lib) {
  // Without a home feed the answer is no, so the stations button stays until a feed with stations
  // arrives.
  if (!lib.home) return false;
  return std::any_of(lib.home->Sections.begin(), lib.home->Sections.end(),
                     [](const music::Section& s) { return !s.Stations.empty(); });
}

navItem builtinItem(std::string_view name, const kit::builtinPage& page) {
  navItem item;
  item.icon = page.iconName;
  item.label = i18n::T(page.label);
  item.to.page = builtinRoutePage(name);
  return item;
}

}  // namespace

Page builtinRoutePage(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, Page>, 6> kPages = {{
      {"home", Page::Home},
      {"playlists", Page::Playlists},
      {"liked", Page::Liked},
      {"savedAlbums", Page::SavedAlbums},
      {"stations", Page::Stations},
      {"shows", Page::Shows},
  }};
  for (const auto& [key, page] : kPages) {
    if (key == name) return page;
  }
  return Page::Home;
}

std::string navIcon(std::string_view name) {
  for (const auto& [key, glyph] : kIcons) {
    if (key == name) return std::string(glyph);
  }
  return "music-2";
}

std::vector<navItem> navItemsOf(Library* lib) {
  std::vector<navItem> out;
  if (!lib) return out;
  std::vector<music::NavItem> entries = lib->src->Info().Navigation;
  // Remembers whether the entries are the source's own, since the list is filled with defaults
  // just below and the playlists fallback at the end applies only to own entries.
  const bool own = !entries.empty();
  if (!own) {
    for (const char* name : {"home", "playlists", "liked", "savedAlbums", "stations", "shows"}) {
      music::NavItem e;
      e.Builtin = name;
      entries.push_back(std::move(e));
    }
  }
  bool playlists = false;
  for (const music::NavItem& e : entries) {
    if (!e.Builtin.empty()) {
      const kit::builtinPage* page = kit::builtinPageOf(e.Builtin);
      // Three reasons drop a built-in entry: an unknown name, a capability the library lacks, or
      // stations that the home feed already shows.
      if (!page) continue;
      if (!page->needs.empty() && !lib->can(page->needs)) continue;
      if (e.Builtin == "stations" && homeHasStations(*lib)) continue;
      navItem item = builtinItem(e.Builtin, *page);
      // Overrides the page's own glyph only when an icon is named; an empty name would turn into
      // "music-2".
      if (!e.Icon.empty()) item.icon = navIcon(e.Icon);
      if (!e.Title.empty()) item.label = e.Title;
      out.push_back(std::move(item));
      // Set after the button is added, so an entry skipped above does not count as a way to the
      // playlists.
      if (e.Builtin == "playlists") playlists = true;
      continue;
    }
    if (!lib->can("browse")) continue;
    navItem item;
    item.icon = navIcon(e.Icon);
    item.label = e.Title;
    item.to.page = Page::Browse;
    item.to.id = e.Page;
    out.push_back(std::move(item));
    if (e.Page == "playlists-hub" || e.Page == "playlists") playlists = true;
  }
  // A source that lists its own entries but no playlists page still gets one, at the end: home and
  // a browse page "charts" become home, charts, playlists, if the library can do playlists.
  if (own && !playlists && lib->can("playlists")) out.push_back(builtinItem("playlists", *kit::builtinPageOf("playlists")));
  return out;
}

bool navActive(const navItem& item, const route& shown, bool nowPlaying) {
  if (nowPlaying || shown.page != item.to.page) return false;
  // Browse pages share one page value, so the id decides between them; for other pages the id is
  // ignored.
  return item.to.page != Page::Browse || shown.id == item.to.id;
}

std::string builtinTitle(Library* current, std::string_view key) {
  if (current) {
    for (const music::NavItem& e : current->src->Info().Navigation) {
      // An entry without a title is passed over, so a later entry for the same page can still
      // supply one.
      if (e.Builtin == key && !e.Title.empty()) return e.Title;
    }
  }
  const kit::builtinPage* page = kit::builtinPageOf(key);
  return page ? i18n::T(page->label) : std::string();
}

}  // namespace vozo::app

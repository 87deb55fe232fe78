// The browse layout as one table of pages and the rows they give, and the
// list items made of them.
#include <gtest/gtest.h>

#include "app/core/browse_layout.h"

namespace vozo::app::testing {
namespace {

// A section built from counts: "t" tracks, "a" albums and so on.
struct sec {
  // The defaults let a table row give counts only up to the last one it needs, and let {} stand
  // for a section with nothing in it. Position decides the kind: the 3 in {"C", 0, 0, 0, 0, 0, 0,
  // 3} is the seventh count, so it means three links. A new count put in the middle would shift
  // the meaning of the rows below.
  sec(std::string title = {}, int tracks = 0, int albums = 0, int artists = 0, int playlists = 0, int shows = 0,
      int stations = 0, int links = 0, std::string more = {}, std::string empty = {})
      : title(std::move(title)), tracks(tracks), albums(albums), artists(artists), playlists(playlists), shows(shows),
        stations(stations), links(links), more(std::move(more)), empty(std::move(empty)) {}
  std::string title;
  int tracks, albums, artists, playlists, shows, stations, links;
  std::string more, empty;
};

// Resizing fills each list with default-made entries, so the tests built on this depend on how
// many entries there are and never on what they hold. Counts must not be negative, as the cast to
// size_t would turn -1 into a huge size.
music::Section make(const sec& s) {
  music::Section out;
  out.Title = s.title;
  out.MorePage = s.more;
  out.Empty = s.empty;
  out.Tracks.resize(static_cast<size_t>(s.tracks));
  out.Albums.resize(static_cast<size_t>(s.albums));
  out.Artists.resize(static_cast<size_t>(s.artists));
  out.Playlists.resize(static_cast<size_t>(s.playlists));
  out.Shows.resize(static_cast<size_t>(s.shows));
  out.Stations.resize(static_cast<size_t>(s.stations));
  out.Links.resize(static_cast<size_t>(s.links));
  return out;
}

// Sections keep the order of the list, so a section's place there is the index its rows carry.
music::Browse page(const std::vector<sec>& sections) {
  music::Browse b;
  for (const sec& s : sections) b.Sections.push_back(make(s));
  return b;
}

// Rows as "kind:section:from-to", space-separated.
std::string rows(const std::vector<browseRow>& rs) {
  std::string out;
  for (const browseRow& r : rs) {
    if (!out.empty()) out += ' ';
    // The kind is printed as the number of its enumerator, so reordering rowKind breaks the
    // expected strings even when the layout is unchanged. What from and to mean depends on the
    // kind: 6:0:5-7 holds albums 5 and 6, with the end left out, a single track repeats its index
    // as in 3:0:4-4, and a pair such as 4:1:1-2 names its two sections, both included.
    out += std::to_string(static_cast<int>(r.kind)) + ":" + std::to_string(r.section) + ":" + std::to_string(r.from) +
           "-" + std::to_string(r.to);
  }
  return out;
}

TEST(BrowseLayout, PagesAndTheirRows) {
  struct row {
    const char* name;
    std::vector<sec> sections;
    bool home;
    const char* want;
  };
  // In the first case section D's four stations lead the page as 12:3:0-4, though D is fourth,
  // while its playlist stays at D's own place as 8:3:0-1. B and C, both links only, share one
  // deck, and the divider before a pair or deck carries the index of its first section.
  const std::vector<row> table = {
      {"the worked example",
       {{"A", 8, 7}, {"B", 0, 0, 0, 0, 0, 0, 2}, {"C", 0, 0, 0, 0, 0, 0, 3}, {"D", 0, 0, 0, 1, 0, 4},
        {"E", 3}, {"F", 0, 0, 0, 0, 0, 0, 0, "", "nothing yet"}},
       true,
       // hero; divider, feature, albums 0-5, 5-7; divider, deck B+C;
       // divider, title D, its playlist; divider, E and F paired.
       "12:3:0-4 1:0:0-0 0:0:0-0 6:0:0-5 6:0:5-7 1:1:0-0 16:1:1-2 1:3:0-0 2:3:0-0 8:3:0-1 1:4:0-0 4:4:4-5"},
      {"an empty page", {}, true, ""},
      {"browse: 12 tracks and 12 albums",
       {{"Mix", 12, 12}},
       false,
       "2:0:0-0 3:0:0-0 3:0:1-1 3:0:2-2 3:0:3-3 3:0:4-4 3:0:5-5 3:0:6-6 3:0:7-7 3:0:8-8 3:0:9-9 3:0:10-10 3:0:11-11 "
       "6:0:0-5 6:0:5-10 6:0:10-12"},
      {"a later home section of 12 tracks ends at 6", {{"X", 0, 1}, {"Y", 12}}, true,
       "2:0:0-0 6:0:0-1 1:1:0-0 2:1:0-0 5:1:0-6"},
      {"a first home section with tracks gets no title", {{"First", 4}}, true, "0:0:0-0"},
      {"a first home section without tracks is like any other", {{"First", 0, 2}}, true, "2:0:0-0 6:0:0-2"},
      {"a hero with only stations adds nothing at its place",
       {{"Radio", 0, 0, 0, 0, 0, 3}, {"After", 0, 1}},
       true,
       "12:0:0-3 1:1:0-0 2:1:0-0 6:1:0-1"},
      {"a hero with more shows its title and the rest, no stations",
       {{"Radio", 0, 1, 0, 0, 0, 3}},
       true,
       "12:0:0-3 1:0:0-0 2:0:0-0 6:0:0-1"},
      {"home: later stations, 1, 2-4 and 5",
       {{"H", 0, 0, 0, 0, 0, 2}, {"One", 0, 0, 0, 0, 0, 1}, {"Four", 0, 0, 0, 0, 0, 4}, {"Five", 0, 0, 0, 0, 0, 5}},
       true,
       "12:0:0-2 1:1:0-0 2:1:0-0 11:1:0-1 1:2:0-0 2:2:0-0 13:2:0-4 1:3:0-0 2:3:0-0 11:3:0-5"},
      {"browse: stations are always cards",
       {{"Two", 0, 0, 0, 0, 0, 2}, {"Seven", 0, 0, 0, 0, 0, 7}},
       false,
       "2:0:0-0 11:0:0-2 1:1:0-0 2:1:0-0 11:1:0-5 11:1:5-7"},
      {"home: 2 playlists are cards, 3 expand",
       {{"P", 0, 1}, {"Two", 0, 0, 0, 2}, {"Three", 0, 0, 0, 3}},
       true,
       "2:0:0-0 6:0:0-1 1:1:0-0 2:1:0-0 8:1:0-2 1:2:0-0 2:2:0-0 9:2:0-3"},
      {"browse: 3 playlists are cards", {{"Three", 0, 0, 0, 3}}, false, "2:0:0-0 8:0:0-3"},
      {"a title alone keeps its divider and title", {{"A", 0, 1}, {"Only"}}, false, "2:0:0-0 6:0:0-1 1:1:0-0 2:1:0-0"},
      {"a section with nothing adds no divider", {{"A", 0, 1}, {}, {"B", 0, 1}}, false,
       "2:0:0-0 6:0:0-1 1:2:0-0 2:2:0-0 6:2:0-1"},
      {"more without a title gets a title row", {{"", 0, 2, 0, 0, 0, 0, 0, "all"}}, false, "2:0:0-0 6:0:0-2"},
      {"three track sections pair greedily",
       {{"Z", 0, 1}, {"A", 2}, {"B", 3}, {"C", 4}},
       true,
       "2:0:0-0 6:0:0-1 1:1:0-0 4:1:1-2 1:3:0-0 2:3:0-0 5:3:0-4"},
      {"tracks with an empty text show no empty row", {{"T", 2, 0, 0, 0, 0, 0, 0, "", "none"}}, false,
       "2:0:0-0 3:0:0-0 3:0:1-1"},
      {"an empty text alone", {{"T", 0, 0, 0, 0, 0, 0, 0, "", "none"}}, false, "2:0:0-0 17:0:0-0"},
      {"home: 2-4 links make an accordion, alone",
       {{"A", 0, 1}, {"L", 0, 0, 0, 0, 0, 0, 3}, {"M", 0, 0, 0, 0, 0, 0, 6}},
       true,
       "2:0:0-0 6:0:0-1 1:1:0-0 2:1:0-0 15:1:0-3 1:2:0-0 2:2:0-0 14:2:0-5 14:2:5-6"},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    // An empty second argument asks for the home layout and a non-empty one for a browse page. The
    // 5 is the number of cards in a row, so seven albums split into 0-5 and 5-7, and twelve into
    // 0-5, 5-10 and 10-12.
    EXPECT_EQ(rows(browseLayout(page(r.sections), r.home ? "" : "page", 5)), r.want);
  }
}

// The column count is not passed here, so the 5 checked below is the default of browseItems.
TEST(BrowseLayout, ItemsStartWithTheHeaderAndShareThePage) {
  auto p = std::make_shared<const music::Browse>(page({{"A", 3, 2}, {"B", 0, 1}}));
  const std::vector<browseListItem> items = browseItems(p, "");
  // Fatal, because the checks below index up to items[5].
  ASSERT_EQ(items.size(), 6u);  // header, feature, albums, divider, title, albums
  EXPECT_TRUE(items[0].header);
  for (const browseListItem& it : items) {
    EXPECT_EQ(it.cols, 5);
    // Compares pointers, not contents: each item, the header included, has to hold the very page
    // passed in rather than a copy of it.
    EXPECT_EQ(it.page, p);
  }
  // The feature card is followed by its own albums; the albums by a divider.
  EXPECT_EQ(items[1].row.kind, rowKind::Feature);
  EXPECT_TRUE(items[1].featureNext);
  EXPECT_FALSE(items[2].featureNext);
  // The last item has nothing after it, so the flag has to stay false at the end of the list too.
  EXPECT_FALSE(items[5].featureNext);
  // An absent page gives the header alone.
  EXPECT_EQ(browseItems(nullptr, "x").size(), 1u);
}

}  // namespace
}  // namespace vozo::app::testing

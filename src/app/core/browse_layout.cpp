/*
 * Turns a Browse record into a flat list of rows that hold indexes into the record, not copies of
 * its items. One pass over the sections picks rows by which of their lists are filled. On the home
 * feed a section's stations may be lifted to the top, two similar neighbours may share one row,
 * and short lists get special rows; a browse page gets a row per song and plain runs of cards.
 * browseItems wraps the result for a view, with a header in front and the page shared by the
 * items.
 */
#include "app/core/browse_layout.h"

namespace vozo::app {

namespace {

int count(const auto& v) { return static_cast<int>(v.size()); }

// Items other than tracks, stations and links.
bool hasCards(const music::Section& s) {
  return !s.Albums.empty() || !s.Artists.empty() || !s.Playlists.empty() || !s.Shows.empty();
}

// Titled, with songs or an empty text and nothing else: one half of a pair.
bool pairable(const music::Section& s) {
  return !s.Title.empty() && !hasCards(s) && s.Stations.empty() && s.Links.empty() &&
         (!s.Tracks.empty() || !s.Empty.empty());
}

// Two to four links and nothing else: one half of a deck.
bool deckable(const music::Section& s) {
  // The title is not looked at, so an untitled section of three links qualifies, while one or five
  // links do not.
  const int links = count(s.Links);
  return links >= 2 && links <= 4 && s.Tracks.empty() && !hasCards(s) && s.Stations.empty();
}

// Good for one run: run() moves the rows out at the end. The page is held by reference and must
// outlive the object.
class layout {
 public:
  layout(const music::Browse& page, bool home, int cols) : page_(page), home_(home), cols_(cols) {}

  std::vector<browseRow> run() {
    const auto& sections = page_.Sections;
    // A browse page's song rows are nearly all of its rows.
    size_t songs = 0;
    for (const music::Section& s : sections) songs += s.Tracks.size();
    // An estimate, not a limit: a browse page with 30 songs in 2 sections reserves 38 rows, and
    // the vector grows if more come.
    rows_.reserve((home_ ? 0 : songs) + sections.size() * 4);
    int hero = -1;
    if (home_) {
      for (int k = 0; k < count(sections); ++k) {
        // The first section with at least two stations wins; a lone station stays in its own
        // section.
        if (sections[k].Stations.size() >= 2) {
          hero = k;
          break;
        }
      }
    }
    // This row comes before the loop, so the first section drawn after it gets a divider.
    if (hero >= 0) add(rowKind::RadioHero, hero, 0, count(sections[hero].Stations));
    for (int k = 0; k < count(sections); ++k) {
      const music::Section& s = sections[k];
      // The hero's stations are already drawn at the top, so they count as zero here and are not
      // drawn twice.
      const int stations = k == hero ? 0 : count(s.Stations);
      if (k == hero && s.Tracks.empty() && !hasCards(s) && s.Links.empty() && s.Empty.empty()) continue;
      const bool hasNext = k + 1 < count(sections);
      // Tested before pairing, so a first section with songs is never half of a pair.
      if (home_ && k == 0 && !s.Tracks.empty()) {
        divider(k);
        add(rowKind::Feature, k, 0, 0);
        cards(s, k, stations);
        continue;
      }
      // Pairs form from left to right, and the extra step of k skips the second half. With
      // sections 1, 2 and 3 pairable and 4 not, 1 and 2 share a row and 3 is laid out alone. Both
      // halves must have no stations, so the hero section is never swallowed.
      if (home_ && hasNext && pairable(s) && pairable(sections[k + 1])) {
        divider(k);
        add(rowKind::PairedTracks, k, k, k + 1);
        ++k;
        continue;
      }
      if (home_ && hasNext && deckable(s) && deckable(sections[k + 1])) {
        divider(k);
        add(rowKind::LinkDeck, k, k, k + 1);
        ++k;
        continue;
      }
      const bool any = !s.Tracks.empty() || hasCards(s) || !s.Links.empty() || stations > 0;
      // A section with nothing to show is dropped before its divider is added, so no stray divider
      // is left.
      if (s.Title.empty() && s.MorePage.empty() && s.Empty.empty() && !any) continue;
      divider(k);
      if (!s.Title.empty() || !s.MorePage.empty()) add(rowKind::Title, k, 0, 0);
      if (home_) {
        if (!s.Tracks.empty()) add(rowKind::TrackGrid, k, 0, std::min(count(s.Tracks), 6));
      } else {
        for (int i = 0; i < count(s.Tracks); ++i) add(rowKind::Track, k, i, i);
      }
      cards(s, k, stations);
      if (!s.Empty.empty() && !any) add(rowKind::Empty, k, 0, 0);
    }
    return std::move(rows_);
  }

 private:
  void add(rowKind kind, int section, int from, int to) {
    rows_.push_back({kind, section, from, to});
    before_ = true;
  }
  void divider(int k) {
    // Nothing stands above the very first row, so it gets no divider.
    if (before_) add(rowKind::Divider, k, 0, 0);
  }
  void run(rowKind kind, int k, int n) {
    // At least one per row, since a step of zero would never end the loop. With 5 columns, 12
    // albums give the ranges 0 to 5, 5 to 10 and 10 to 12; an empty list gives no row.
    const int step = std::max(cols_, 1);
    for (int at = 0; at < n; at += step) add(kind, k, at, std::min(at + step, n));
  }
  void cards(const music::Section& s, int k, int stations) {
    run(rowKind::Albums, k, count(s.Albums));
    run(rowKind::Artists, k, count(s.Artists));
    if (home_ && s.Playlists.size() >= 3) add(rowKind::PlaylistExpand, k, 0, count(s.Playlists));
    else run(rowKind::Playlists, k, count(s.Playlists));
    run(rowKind::Shows, k, count(s.Shows));
    // Two to four stations share one row on the home feed; one, or five and more, go into plain
    // runs. The hero section passes zero and gets neither.
    if (home_ && stations >= 2 && stations <= 4) add(rowKind::StationModes, k, 0, stations);
    else run(rowKind::Stations, k, stations);
    const int links = count(s.Links);
    if (home_ && links >= 2 && links <= 4) add(rowKind::LinkAccordion, k, 0, links);
    else run(rowKind::Links, k, links);
  }

  const music::Browse& page_;
  const bool home_;
  const int cols_;
  bool before_ = false;
  std::vector<browseRow> rows_;
};

}  // namespace

std::vector<browseRow> browseLayout(const music::Browse& page, const std::string& pageId, int cols) {
  return layout(page, pageId.empty(), cols).run();
}

std::vector<browseListItem> browseItems(std::shared_ptr<const music::Browse> page, const std::string& pageId) {
  std::vector<browseListItem> items;
  browseListItem head;
  head.header = true;
  head.page = page;
  items.push_back(head);
  // Without a page the list is the header alone.
  if (!page) return items;
  // Must agree with the default of cols in browseListItem, which is not set here.
  const std::vector<browseRow> rows = browseLayout(*page, pageId, 5);
  items.reserve(rows.size() + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    browseListItem& it = items.emplace_back();
    it.row = rows[i];
    it.page = page;
    // A divider carries the number of the section below it. When section 0 supplies the hero row
    // and has more to draw, the hero is followed by a divider also numbered 0, so comparing
    // sections is not enough.
    it.featureNext = i + 1 < rows.size() && rows[i + 1].section == rows[i].section && rows[i + 1].kind != rowKind::Divider;
  }
  return items;
}

}  // namespace vozo::app

// The rows a home feed or a browse page is drawn in: a source's Browse
// record laid out as a flat list a virtual list draws one row at a time.
// Plain values, no Qt; any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "music/music.h"

namespace vozo::app {

// What one row draws; the numbers are fixed.
enum class rowKind {
  Feature = 0,
  Divider = 1,
  Title = 2,
  Track = 3,
  PairedTracks = 4,
  TrackGrid = 5,
  Albums = 6,
  Artists = 7,
  Playlists = 8,
  PlaylistExpand = 9,
  Shows = 10,
  Stations = 11,
  RadioHero = 12,
  StationModes = 13,
  Links = 14,
  LinkAccordion = 15,
  LinkDeck = 16,
  Empty = 17,
};

// One laid-out row: its kind, the section it belongs to (a divider: the
// section it stands before; a paired or deck row: its first section) and
// an index range of that section's items, from up to but not including to
// (a track row: both the track's index; paired and deck rows: the two
// sections' indexes; titles, dividers and feature cards: both 0).
struct browseRow {
  rowKind kind = rowKind::Divider;
  int section = 0;
  int from = 0;
  int to = 0;
  friend bool operator==(const browseRow&, const browseRow&) = default;
};

// One item of the list that draws a page: the header, or a row. Every
// item shares the record its row indexes into, so the indexes stay valid
// as long as any item does.
struct browseListItem {
  bool header = false;
  browseRow row;
  int cols = 5;
  // The next row belongs to the same section and is not a divider.
  bool featureNext = false;
  std::shared_ptr<const music::Browse> page;
};

// The rows of a page in display order. An empty page id lays out the home
// feed; any other a browse page. The page is only read.
std::vector<browseRow> browseLayout(const music::Browse& page, const std::string& pageId, int cols);

// The list a view draws: the header item, then one item per row of
// browseLayout (page, pageId, 5).
std::vector<browseListItem> browseItems(std::shared_ptr<const music::Browse> page, const std::string& pageId);

}  // namespace vozo::app

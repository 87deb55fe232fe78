// What the search dialog and the search page keep: the quick results of the
// latest text, the suggestions asked for it, and one cached search of the
// page. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "music/music.h"
#include "music/source.h"

namespace vozo::app {

struct quickSearchState {
  // Raised by every search and cancel; an answer lands only while it still
  // equals the value taken when its search was scheduled.
  int gen = 0;
  // The library that answered: its albums and playlists open there.
  std::string sourceID;
  std::string query;
  bool loading = false;
  std::vector<music::Track> tracks;
  std::vector<music::Album> albums;
  std::vector<music::Playlist> playlists;
  // Why the songs could not be searched, in the search page's words.
  std::string err;

  // No results and nothing under way.
  void clearResults() {
    loading = false;
    tracks.clear();
    albums.clear();
    playlists.clear();
    err.clear();
  }
};

struct suggestState {
  // Raised by every request and dismissal, so a late answer for the same
  // text from a former source or request cannot land.
  int gen = 0;
  std::string query;
  std::vector<std::string> items;
  bool loading = false;
  bool failed = false;

  // Back to empty; the generation goes on counting.
  void reset() {
    query.clear();
    items.clear();
    loading = failed = false;
  }
};

// What a scheduled quick search or suggestion request hands its task.
struct searchAsk {
  std::shared_ptr<music::Source> src;
  std::string text, libId;
  bool albums = false, playlists = false;
  int gen = 0;
};

// An album's second line: its artists, and the year when it has one.
std::string albumLine(const music::Album& a);

}  // namespace vozo::app

// The kinds of place the window shows: a route's page. QML reads them as
// `Pages.Home`, `Pages.Playlist`, …; the name leaves QtQuick.Controls' own
// `Page` type alone.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vozo::app::pages {
Q_NAMESPACE
QML_NAMED_ELEMENT(Pages)

// The numbers are those routes always had, so whatever kept one still reads.
enum class Page {
  Home = 0,
  Playlists = 1,
  Playlist = 2,
  Search = 3,
  Stations = 4,
  Artist = 5,
  Album = 6,
  Show = 7,
  Shows = 8,
  Liked = 9,
  SavedAlbums = 10,
  Browse = 11,
  Section = 12,
  Plugins = 13,
};
Q_ENUM_NS(Page)

}  // namespace vozo::app::pages

namespace vozo::app {
using pages::Page;
}  // namespace vozo::app

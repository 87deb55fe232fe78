// The album, artist and saved-albums pages' state: their loads into the
// library's caches, saving albums, following artists, playing an album
// from a card, and the navigation and link texts those pages share. Owned
// by the App and reached from QML as `App.libraryPages`. UI thread only;
// source calls run on worker tasks and come back through post, and no
// reference to a cache entry crosses a task: answers look their entry up
// again by id.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/library.h"
#include "music/music.h"

namespace vozo::app {

class App;

// One piece of a line of links: plain text, or text that opens a route.
struct linkSpan {
  std::string text;
  std::optional<route> to;
  // Opens the peek drawer on the route's artist instead of its page, with
  // the picture the drawer is opened with.
  bool peek = false;
  std::string image;
  friend bool operator==(const linkSpan&, const linkSpan&) = default;
};

// The spans as the kit's link text reads them: {text, link, page, src, id},
// and for a drawer link also {peek, image}.
QVariantList spanList(const std::vector<linkSpan>& spans);
// The spans' texts run together.
std::string plainText(const std::vector<linkSpan>& spans);

// The artists' names in order joined by ", "; empty for none.
std::string artistNames(const std::vector<music::Artist>& artists);
// The year of a release text: its first four bytes, cut back to a whole
// UTF-8 character; empty when the text is shorter than four bytes.
std::string releaseYear(std::string_view released);
// An album card's second line: the artists (left out on an artist's own
// page) and the year, joined by " · ".
std::string albumSubtitle(const music::Album& a, bool onArtistPage);
// An artist page's counts: "3 songs · 2 albums", leaving out what is none.
std::string artistCounts(const music::ArtistPage& p);

// A track's artists, each a link to its artist page (or, for an episode,
// to its show) where the library allows, joined by ", "; with `album`, then
// " — " and the album the same way. `lib` is the track's library.
std::vector<linkSpan> artistLinks(const Library* lib, const music::Track& t, bool album);
// The same artists without the album, except that an artist link opens
// the peek drawer on the artist rather than its page; an episode still
// links to its show.
std::vector<linkSpan> artistLinksPeek(const Library* lib, const music::Track& t);
// An album page's meta line: its artists (links where the library has
// artist pages), then the release text, the song count and the total time.
std::vector<linkSpan> albumMeta(const Library* lib, const music::AlbumPage& p);

class LibraryPages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The App owns the library pages")
  // Saved albums per row of the grid.
  Q_PROPERTY(int gridColumns READ gridColumns CONSTANT)
  // The playing track's artist links, with its album and without.
  Q_PROPERTY(QVariantList nowLinks READ nowLinks NOTIFY nowLinksChanged)
  Q_PROPERTY(QVariantList nowArtistLinks READ nowArtistLinks NOTIFY nowLinksChanged)

 public:
  explicit LibraryPages(App& app);

  // Starts loading an album unless it is held or on its way; returns at once.
  void loadAlbum(Library* lib, const std::string& id);
  void loadArtist(Library* lib, const std::string& id);
  // Saves or unsaves a held album, showing the new state at once and the
  // old one again when the source refuses. Signed out: the sign-in prompt.
  void toggleAlbumSaved(Library* lib, const std::string& id);
  // The next page of saved albums, at the offset of those held.
  void loadSavedAlbums(Library* lib);
  // Follows or unfollows a held artist, the same way.
  void toggleFollow(Library* lib, const std::string& id);
  // Chooses the artist page's songs (0) or albums (1) view.
  void setArtistTab(Library* lib, const std::string& id, int tab);
  // Plays an album from its first available song, or shuffled, fetching it
  // first when it is not held. A second play while that fetch runs is
  // ignored; an answer that comes after another play was asked for is kept
  // but not played.
  void playAlbum(Library* lib, const std::string& id, bool shuffle);

  // Goes to the route and brings the main window forward.
  void openPage(const route& r);
  void openArtist(const std::string& src, const std::string& artistId);
  // A link span's route (as spanList gives it).
  // A drawer link opens the drawer instead.
  Q_INVOKABLE void openSpan(const QVariantMap& span);
  // The album page of the current source.
  Q_INVOKABLE void openAlbum(const QString& id);
  // Card actions over the current library.
  Q_INVOKABLE void playAlbumCard(const QString& id, bool shuffle);
  QVariantList nowLinks() const { return currentLinks(true); }
  QVariantList nowArtistLinks() const { return currentLinks(false); }

  // The album or artist shown now, when it is lib's.
  std::string onScreen(Library* lib, Page kind) const;
  int gridColumns() const { return 5; }

 Q_SIGNALS:
  void nowLinksChanged();

 private:
  QVariantList currentLinks(bool album) const;
  // What a trim of lib's cache of that kind keeps: the page on screen and
  // the drawer's target.
  std::vector<std::string> kept(Library* lib, Page kind) const;

  App& app_;
};

}  // namespace vozo::app

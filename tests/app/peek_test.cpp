// The peek drawer's state and steps over fake sources, counting what the
// state tells its readers; the drawer's links and texts.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/core/library_pages.h"
#include "app/core/peek.h"
#include "app/core/shell.h"
#include "app/views/browse/peek_body.h"
#include "app_fixture.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

music::ArtistPage artistPage(const std::string& id) {
  music::ArtistPage p;
  p.Artist.ID = id;
  p.Artist.Name = "Artist " + id;
  return p;
}

music::AlbumPage albumPage(const std::string& id) {
  music::AlbumPage p;
  p.Album.ID = id;
  p.Album.Name = "Album " + id;
  return p;
}

class PeekTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    fake = std::make_shared<FakeSource>("fake", std::set<std::string>{"artist", "album"});
    other = std::make_shared<FakeSource>("other", std::set<std::string>{"album"});
    two = std::make_shared<FakeSource>("two", std::set<std::string>{"artist", "album"});
    for (const char* id : {"a1", "a2", "a3"}) {
      fake->artist(id, artistPage(id));
      two->artist(id, artistPage(id));
    }
    fake->album("b1", albumPage("b1"));
    two->album("b1", albumPage("b1"));
    lib = app->sources()->add(fake);
    app->sources()->add(other);
    libTwo = app->sources()->add(two);
    route home;
    home.src = "fake";
    app->router().open(home);
    peek = app->peek();
  }
  void TearDown() override {
    for (auto* s : {fake.get(), other.get(), two.get()}) s->releaseAll();
    AppFixture::TearDown();
  }
  bool cached(Library* l, const std::string& id) {
    return until([&] {
      auto it = l->artists.find(id);
      return it != l->artists.end() && it->second.page.has_value();
    });
  }
  std::string where() const {
    const peekState& s = peek->state();
    std::string out = s.open ? "open " : "closed ";
    for (const peekTarget& t : s.history) out += t.sourceID + ":" + t.kind + ":" + t.id + " > ";
    return out + s.current.sourceID + ":" + s.current.kind + ":" + s.current.id;
  }

  std::shared_ptr<FakeSource> fake, other, two;
  Library* lib = nullptr;
  Library* libTwo = nullptr;
  Peek* peek = nullptr;
};

// Every row of the state table, each step with the notifications it made
// and the source calls it caused.
TEST_F(PeekTest, TheStateTable) {
  QSignalSpy told(peek, &Peek::changed);
  QSignalSpy opened(peek, &Peek::openChanged);
  QSignalSpy keyed(peek, &Peek::bodyKeyChanged);

  // Invalid calls change nothing, and leave the popover and search open.
  app->shell()->setAccountOpen(true);
  app->shell()->setSearchOpen(true);
  struct bad {
    const char *src, *kind, *id;
  };
  for (const bad& b : {bad{"fake", "artist", ""}, bad{"fake", "show", "a1"}, bad{"other", "artist", "a1"},
                       bad{"fake", "", "a1"}}) {
    SCOPED_TRACE(std::string(b.src) + "/" + b.kind + "/" + b.id);
    peek->openPeek(b.src, b.kind, b.id, "T", "");
    peek->drillPeek(b.src, b.kind, b.id, "T", "");
    EXPECT_EQ(told.count(), 0);
  }
  EXPECT_TRUE(app->shell()->accountOpen());
  EXPECT_TRUE(app->shell()->searchOpen());
  EXPECT_TRUE(fake->calls().empty());

  // An unknown source takes the current library's id.
  peek->openPeek("nowhere", "artist", "a1", "Ann", "http://x/ann.png");
  EXPECT_EQ(where(), "open fake:artist:a1");
  EXPECT_EQ(peek->state().current.title, "Ann");
  EXPECT_EQ(peek->state().current.image, "http://x/ann.png");
  EXPECT_EQ(told.count(), 1);
  EXPECT_EQ(opened.count(), 1);
  EXPECT_FALSE(app->shell()->accountOpen());
  EXPECT_FALSE(app->shell()->searchOpen());
  ASSERT_TRUE(cached(lib, "a1"));
  EXPECT_EQ(fake->count("Artist:a1"), 1);

  // Drilling remembers the artist; the popover stays as it is.
  app->shell()->setAccountOpen(true);
  peek->drillPeek("fake", "album", "b1", "B", "");
  EXPECT_EQ(where(), "open fake:artist:a1 > fake:album:b1");
  EXPECT_EQ(peek->depth(), 1);
  EXPECT_TRUE(app->shell()->accountOpen());
  EXPECT_EQ(told.count(), 2);
  ASSERT_TRUE(until([&] { return fake->count("Album:b1") == 1; }));

  // Opening while drilled drops the history.
  peek->openPeek("fake", "artist", "a2", "Bo", "");
  EXPECT_EQ(where(), "open fake:artist:a2");
  EXPECT_EQ(told.count(), 3);
  ASSERT_TRUE(cached(lib, "a2"));

  // The target on screen at depth 0 again: nobody hears, no source call.
  const int keys = static_cast<int>(keyed.count());
  const size_t calls = fake->calls().size();
  peek->openPeek("fake", "artist", "a2", "Bo", "");
  EXPECT_EQ(told.count(), 3);
  EXPECT_EQ(keyed.count(), keys);
  // Another title is another state, but the same body.
  peek->openPeek("fake", "artist", "a2", "Bo Chen", "");
  EXPECT_EQ(told.count(), 4);
  EXPECT_EQ(keyed.count(), keys);
  QTest::qWait(50);
  EXPECT_EQ(fake->calls().size(), calls);

  // A pop at depth 0 closes and keeps the target; a pop or close while
  // closed does nothing.
  peek->popPeek();
  EXPECT_EQ(where(), "closed fake:artist:a2");
  EXPECT_EQ(told.count(), 5);
  EXPECT_EQ(opened.count(), 2);
  peek->popPeek();
  peek->closePeek();
  EXPECT_EQ(told.count(), 5);

  // Back to a cached artist calls nothing.
  peek->openPeek("fake", "artist", "a2", "Bo", "");
  peek->drillPeek("fake", "album", "b1", "B", "");
  peek->popPeek();
  EXPECT_EQ(where(), "open fake:artist:a2");
  QTest::qWait(50);
  EXPECT_EQ(fake->count("Artist:a2"), 1);

  // Back to an artist evicted meanwhile loads it again.
  peek->openPeek("fake", "artist", "a3", "C", "");
  ASSERT_TRUE(cached(lib, "a3"));
  peek->drillPeek("fake", "album", "b1", "B", "");
  for (int i = 0; i < 24; ++i) app->libraryPages()->loadArtist(lib, "z" + std::to_string(i));
  ASSERT_EQ(lib->artists.count("a3"), 0u) << [&] {
    std::string keys;
    for (const auto& [k, v] : lib->artists) keys += k + " ";
    return keys;
  }();
  peek->popPeek();
  EXPECT_EQ(where(), "open fake:artist:a3");
  ASSERT_TRUE(until([&] { return fake->count("Artist:a3") == 2; }));
}

// Back to an artist whose source was disabled meanwhile: no load, neither
// from that source nor from the current library; the body made for it
// says there is nothing rather than waiting for good. Enabled again, the
// same target loads on opening.
TEST_F(PeekTest, APopToADisabledSourceLoadsNothing) {
  peek->openPeek("two", "artist", "a1", "A", "");
  ASSERT_TRUE(cached(libTwo, "a1"));
  peek->drillPeek("fake", "album", "b1", "B", "");
  app->sources()->setPluginEnabled(libTwo, false);
  ASSERT_EQ(app->sources()->libOf("two"), nullptr);
  libTwo->forget();
  peek->popPeek();
  EXPECT_EQ(where(), "open two:artist:a1");

  browse::PeekBody body;
  body.setSourceID("two");
  body.setKind("artist");
  body.setTargetId("a1");
  body.componentComplete();
  EXPECT_EQ(body.state(), 3);
  lib->bumpPage();
  EXPECT_EQ(body.state(), 3);
  QTest::qWait(50);
  EXPECT_EQ(two->count("Artist:a1"), 1);
  EXPECT_EQ(fake->count("Artist:a1"), 0);
  EXPECT_EQ(lib->artists.count("a1"), 0u);

  // Cached in the current library, it shows from there.
  app->libraryPages()->loadArtist(lib, "a1");
  ASSERT_TRUE(until([&] { return body.state() == 0; }));
  EXPECT_EQ(body.name(), "Artist a1");

  app->sources()->setPluginEnabled(libTwo, true);
  peek->closePeek();
  peek->openPeek("two", "artist", "a1", "A", "");
  ASSERT_TRUE(until([&] { return two->count("Artist:a1") == 2; }));
}

// The drawer's target stays in its cache however many pages load behind it.
TEST_F(PeekTest, TrimsKeepTheDrawersTarget) {
  peek->openPeek("fake", "artist", "a1", "A", "");
  ASSERT_TRUE(cached(lib, "a1"));
  for (int i = 0; i < 30; ++i) app->libraryPages()->loadArtist(lib, "z" + std::to_string(i));
  EXPECT_EQ(lib->artists.size(), 24u);
  EXPECT_EQ(lib->artists.count("a1"), 1u);

  peek->drillPeek("fake", "album", "b1", "B", "");
  ASSERT_TRUE(until([&] { return lib->albums.count("b1") && lib->albums["b1"].album; }));
  for (int i = 0; i < 30; ++i) app->libraryPages()->loadAlbum(lib, "y" + std::to_string(i));
  EXPECT_EQ(lib->albums.count("b1"), 1u);
  // Once closed, it is one entry among the others.
  peek->closePeek();
  for (int i = 30; i < 60; ++i) app->libraryPages()->loadAlbum(lib, "y" + std::to_string(i));
  EXPECT_EQ(lib->albums.count("b1"), 0u);
}

music::Track song(std::vector<std::pair<std::string, std::string>> artists, const std::string& show = {}) {
  music::Track t;
  t.ID = "t";
  t.Name = "Tune";
  for (const auto& [id, name] : artists) {
    music::Artist a;
    a.ID = id;
    a.Name = name;
    a.ImageURL = id.empty() ? "" : "http://x/" + id + ".png";
    t.Artists.push_back(a);
  }
  t.ShowID = show;
  t.Album.ID = "al";
  t.Album.Name = "Record";
  return t;
}

TEST_F(PeekTest, ArtistLinksOpenTheDrawerAndEpisodesTheirShow) {
  auto show = std::make_shared<FakeSource>("pod", std::set<std::string>{"artist", "show"});
  Library* pod = app->sources()->add(show);
  const music::Track both = song({{"ann", "Ann"}, {"", "Guest"}});

  std::vector<linkSpan> spans = artistLinksPeek(lib, both);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(plainText(spans), "Ann, Guest");
  EXPECT_TRUE(spans[0].peek);
  EXPECT_EQ(spans[0].image, "http://x/ann.png");
  EXPECT_EQ(spans[0].to->src, "fake");
  EXPECT_FALSE(spans[2].to.has_value());
  // No album part, unlike the plain artist links.
  EXPECT_EQ(plainText(artistLinksPeek(lib, song({{"ann", "Ann"}}))), "Ann");
  // A source without artist pages: plain names.
  for (const linkSpan& s : artistLinksPeek(app->sources()->libOf("other"), both)) EXPECT_FALSE(s.to.has_value());
  // An episode still links to its show.
  spans = artistLinksPeek(pod, song({{"ann", "Ann"}}, "sh1"));
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_FALSE(spans[0].peek);
  EXPECT_EQ(spans[0].to->page, Page::Show);

  // A drawer link opens the drawer, not the page.
  const route before = app->router().shown();
  app->libraryPages()->openSpan(spanList(artistLinksPeek(lib, both))[0].toMap());
  EXPECT_EQ(where(), "open fake:artist:ann");
  EXPECT_EQ(peek->state().current.image, "http://x/ann.png");
  EXPECT_EQ(app->router().shown(), before);
}

}  // namespace
}  // namespace vozo::app::testing

/*
 * Plays real gestures, clicks and pane choices against the main window and checks what the
 * now-playing view, the player and the saved settings do in answer. The fixture builds the app
 * over a fake source and an opener that makes tones, so no song comes from the network. A test
 * starts with play(), mostly followed by open(), and then acts through QTest events or the app's
 * own objects. Player state and animations arrive later through the event loop, so those checks
 * poll with until(), while direct effects are checked at once. The pull reads its time from the
 * fixture's clock, which moves only when a press, move or release sets it.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

#include "app/kit/motion_value.h"
#include "app/kit/kit.h"
#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/shell.h"
#include "artwork_fixtures.h"
#include "support/fake_source.h"
#include "player/player.h"
#include "quick_view.h"
#include "app/views/nowplaying/np_layer_state.h"
#include "app/views/nowplaying/np_views.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// The main window at 1180 × 780 over a player that opens every song as a
// tone (a FLAC stream for ids starting "flac", a failure for "bad"), a source
// "fake" with comments, and a fake clock for the pull.
struct NowPlayingWindow : AppFixture {
  // The opener has to be in the options before the App is built from them. The window is fetched
  // and sized after ready(), and the cover picture is written last but before a test can name it
  // in a track.
  void SetUp() override {
    AppFixture::SetUp();
    App::options o = options();
    o.tunePlayer = [](player::Player& p) {
      p.opener = [](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
        // rfind with position 0 matches only at the very start, so this is a prefix test: "bad1"
        // fails to open, "flac1" becomes a flac stream and "t1" an mp3.
        if (t.ID.rfind("bad", 0) == 0) return player::songFailed(Error::New("no stream"));
        player::openedSong s;
        s.info.URL = "http://127.0.0.1/" + t.ID;
        s.info.Type = t.ID.rfind("flac", 0) == 0 ? "flac" : "mp3";
        s.s = std::make_shared<player::testing::toneStream>(8000, 8000 * 60);
        return s;
      };
    };
    app = std::make_unique<App>(o);
    app->ready();
    app->sources()->add(std::make_shared<vozo::testing::FakeSource>("fake", std::set<std::string>{"comments"}));
    // The lambda reads the member through this on each call, so setting now takes effect at once
    // and time stands still between events.
    app->setClock([this] { return now; });
    win = app->win();
    ASSERT_NE(win, nullptr);
    resize(1180, 780);
    cover = (root / "cover.png").string();
    plain(600, 600, QColor(200, 60, 90)).save(QString::fromStdString(cover));
  }
  // The kit is one instance for the whole process, so reduced motion switched on by one test would
  // reach the next. Resetting it here also covers a test that stopped early.
  void TearDown() override {
    kit::Kit::instance()->setReduceMotion(false);
    AppFixture::TearDown();
  }

  // Waits for the content item as well as the window, because positions are measured in the
  // content item and it can take its new size later. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void resize(int w, int h) {
    win->resize(w, h);
    ASSERT_TRUE(until([&] {
      return win->width() == w && win->height() == h && win->contentItem()->width() == w &&
             win->contentItem()->height() == h;
    }));
    QTest::qWait(30);
  }

  // Tracks differ only in id and name. The id also picks how the opener answers, and the source
  // must match the "fake" one registered in SetUp.
  music::Track track(const std::string& id, const std::string& name) const {
    music::Track t;
    t.ID = id;
    t.Source = "fake";
    t.Name = name;
    music::Artist artist;
    artist.Name = "Ada Lane";
    t.Artists = {artist};
    t.Album.Name = "Harbour Lights";
    // A file URL lets the artwork load from disk with no server.
    t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(cover)).toString().toStdString();
    t.Duration = 60000;
    return t;
  }
  // Returns once the app's player state shows the chosen track, not merely after the call to the
  // player. The index must lie inside the list, since it is used unchecked.
  void play(std::vector<music::Track> list, int at = 0) {
    app->pl()->PlayQueue(list, at);
    const std::string id = list[at].ID;
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id; }));
  }

  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  NpLayerState* layer() { return item<NpLayerState>(win->contentItem(), "layerState"); }
  // Null while the layer state can't be found, so callers that dereference it need the layer to
  // exist.
  kit::MotionValue* progress() { return layer() ? layer()->progress() : nullptr; }

  // Waits for the end of the opening motion, since a press on a layer still moving would start
  // from an unknown place. On a view that is already open it passes almost straight through.
  void open() {
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && find("nowPlaying") != nullptr; }));
    QTest::qWait(30);
  }

  // A drag in window coordinates with the fake clock at the given times.
  void press(int y, std::chrono::nanoseconds at = 0ns) {
    // The clock is set before the event is sent, so the handler reads the time meant for it. Times
    // count from start and don't add up: moves at 500 ms and 1000 ms are 500 ms apart.
    now = start + at;
    QTest::mousePress(win, Qt::LeftButton, {}, QPoint(x, y));
  }
  void moveTo(int y, std::chrono::nanoseconds at) {
    now = start + at;
    QTest::mouseMove(win, QPoint(x, y));
  }
  void releaseAt(int y, std::chrono::nanoseconds at) {
    now = start + at;
    QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(x, y));
  }

  // Writes a picture for people to look at; no pixels are compared. The wait lets pending frames
  // be drawn before the grab.
  void shot(const char* name) {
    const auto dir = std::filesystem::path(VOZO_SHOTS_DIR) / "nowplaying";
    std::filesystem::create_directories(dir);
    QTest::qWait(60);
    win->grabWindow().save(QString::fromStdString((dir / name).string()));
  }

  QQuickWindow* win = nullptr;
  std::string cover;
  std::chrono::steady_clock::time_point start{std::chrono::hours(1)};
  // Initialised from start, so it has to stay declared after it.
  std::chrono::steady_clock::time_point now = start;
  int x = 1000;  // over the pane area, away from every control
};

// One pull that begins with a press at Y 200, so a move to 356 is a pull of 156 px. A release
// later than the last move means the pointer rested before letting go.
struct pullView {
  const char* name;
  std::vector<std::pair<int, std::chrono::nanoseconds>> moves;  // window Y at a time
  std::chrono::nanoseconds releaseAt;
  bool closes;
};

// Each row sits beside a limit. 356 is exactly 156 px and stays open, 357 closes. 24 px in 5 ms is
// 4800 px/s yet stays open, so speed alone is not enough without the distance. 60 px in 20 ms is
// fast too, but the rest of 101 ms before the release spoils the flick.
TEST_F(NowPlayingWindow, APullClosesPastAFifthOrOnAQuickFlick) {
  play({track("t1", "First Light")});
  // 780 px high: a fifth is 156 px. 25 px over 35.66 ms is 701 px/s.
  const std::vector<pullView> cases = {
      {"exactly a fifth, slowly", {{278, 500ms}, {356, 1000ms}}, 1000ms, false},
      {"one pixel past a fifth, slowly", {{278, 500ms}, {357, 1000ms}}, 1000ms, true},
      {"24 px flicked", {{224, 5ms}}, 5ms, false},
      {"25 px at 701 px/s", {{225, 35663338ns}}, 35663338ns, true},
      {"a quick 60 px, then a stop of 101 ms", {{260, 20ms}}, 121ms, false},
      {"pulled upward", {{150, 10ms}, {40, 20ms}}, 20ms, false},
  };
  for (const pullView& c : cases) {
    SCOPED_TRACE(c.name);
    // Reopens the view if the last row closed it. The wrapper ends the test when opening fails,
    // rather than dragging over a closed layer.
    ASSERT_NO_FATAL_FAILURE(open());
    // Uses the default time of zero, which winds the clock back to start for every row.
    press(200);
    for (const auto& [y, at] : c.moves) moveTo(y, at);
    EXPECT_TRUE(app->nowPlaying()->held());
    // Only the upward row ends above the press point. The view follows the pointer there too, so
    // the shift turns negative.
    if (c.moves.back().first < 200) {
      EXPECT_LT(app->nowPlaying()->shift(), 0);
    }
    releaseAt(c.moves.back().first, c.releaseAt);
    EXPECT_FALSE(app->nowPlaying()->held());
    // The pull is zero as soon as the button is up, while the shift animates back and has to be
    // polled for below.
    EXPECT_EQ(app->nowPlaying()->pull(), 0);
    EXPECT_EQ(app->nowPlaying()->isOpen(), !c.closes);
    // The shift springs back either way; a closed view goes away.
    EXPECT_TRUE(until([&] { return app->nowPlaying()->shift() == 0; }));
    // Waiting for the unmount lets the next row open from a fully closed layer instead of turning
    // a closing one around.
    if (c.closes) {
      EXPECT_TRUE(until([&] { return !layer()->mounted(); }));
    }
  }
}

// Two px of movement stays a tap: nothing is held, nothing shifts, and the release leaves the view
// open.
TEST_F(NowPlayingWindow, ATapIsNoPullAndAClosedLayerLetsClicksThrough) {
  play({track("t1", "First Light")});
  ASSERT_NO_FATAL_FAILURE(open());
  press(300);
  moveTo(302, 10ms);
  EXPECT_FALSE(app->nowPlaying()->held());
  EXPECT_EQ(app->nowPlaying()->shift(), 0);
  releaseAt(302, 20ms);
  EXPECT_TRUE(app->nowPlaying()->isOpen());

  app->nowPlaying()->setOpen(false);
  // The layer stays mounted while it closes, so its visibility and input are meaningful only after
  // this.
  ASSERT_TRUE(until([&] { return !layer()->mounted(); }));
  auto* npLayer = find("nowPlayingLayer");
  ASSERT_NE(npLayer, nullptr);
  EXPECT_FALSE(npLayer->isVisible());
  EXPECT_FALSE(npLayer->isEnabled());
  // A drag over the page below starts no pull.
  press(300);
  moveTo(400, 10ms);
  // The same 100 px over an open view would be held, so this shows that the closed layer takes no
  // part.
  EXPECT_FALSE(app->nowPlaying()->held());
  releaseAt(400, 20ms);
}

TEST_F(NowPlayingWindow, ReopeningWhileClosingTurnsAroundAndAPullCloseRunsOnce) {
  play({track("t1", "First Light")});
  ASSERT_NO_FATAL_FAILURE(open());
  // The spy starts after opening, so the first mount is not counted.
  QSignalSpy mounted(layer(), &NpLayerState::mountedChanged);
  press(200);
  // 300 px is well past the fifth of 156 px, so this release closes the view.
  moveTo(500, 30ms);
  releaseAt(500, 40ms);
  ASSERT_FALSE(app->nowPlaying()->isOpen());
  // The close must be visibly under way before it is reversed; reopening at t = 1 would test
  // nothing.
  ASSERT_TRUE(until([&] { return app->nowPlaying()->t() < 0.9; }));
  app->nowPlaying()->setOpen(true);
  // Rest is awaited as well as t, so that the close below starts from a still layer.
  ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && progress()->atRest(); }));
  EXPECT_EQ(mounted.count(), 0) << "the layer stayed mounted throughout";

  // The pull's close was taken once: the next close by the button animates.
  auto* close = find("np-close");
  ASSERT_NE(close, nullptr);
  // QTest wants window coordinates, so the button's centre is mapped to the scene.
  const QPoint at = close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
  QTest::mouseMove(win, at);
  QTest::mouseClick(win, Qt::LeftButton, {}, at);
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_TRUE(until([&] { return !layer()->mounted() && app->nowPlaying()->t() == 0; }));
}

// A window size and the px expected at it: the square cover's edge, the width of the cover column,
// and the left inset shared by the tabs and the main row.
struct layoutCase {
  int w, h;
  double cover, column, side;
};

// In the smallest window the cover shrinks to 144 while its column keeps 280. From 1400 wide both
// stay at 440. The inset is 72 up to 1424 and 110 at 1500, which leaves 1280 px between equal
// insets in both: 1424 - 144 and 1500 - 220.
TEST_F(NowPlayingWindow, TheStandardLayoutFollowsTheWindowSize) {
  play({track("t1", "First Light")});
  ASSERT_NO_FATAL_FAILURE(open());
  const std::vector<layoutCase> cases = {
      {880, 580, 144, 280, 72},
      {1400, 1000, 440, 440, 72},
      {1424, 900, 440, 440, 72},
      {1500, 900, 440, 440, 110},
  };
  for (const layoutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    resize(c.w, c.h);
    auto* coverBox = find("cover-morph");
    auto* column = find("coverColumn");
    auto* tabs = find("tabs");
    auto* row = find("mainRow");
    ASSERT_TRUE(coverBox && column && tabs && row);
    // The layout settles within a frame or two of the resize.
    until([&] { return coverBox->width() == c.cover && column->width() == c.column; }, 2000);
    // The result of the wait above is dropped on purpose: after a timeout these checks fail and
    // print the real sizes.
    EXPECT_EQ(coverBox->width(), c.cover);
    EXPECT_EQ(coverBox->height(), c.cover);
    EXPECT_EQ(column->width(), c.column);
    EXPECT_EQ(tabs->mapToScene(QPointF(0, 0)).x(), c.side);
    EXPECT_EQ(tabs->mapToScene(QPointF(0, 0)).y(), 46);
    EXPECT_EQ(row->mapToScene(QPointF(0, 0)).x(), c.side);
    // The cover must start at 96 or lower, 50 px below the top of the tabs, or it would run into
    // them in a low window.
    EXPECT_GE(coverBox->mapToScene(QPointF(0, 0)).y(), 46 + 50);
    if (c.w == 880) shot("standard-880x580.png");
    if (c.w == 1400) shot("standard-1400x1000.png");
  }
}

// Items are compared by address: the same pointer means the item was kept, another one means it
// was rebuilt. Pointers to replaced items are only compared, never followed.
TEST_F(NowPlayingWindow, PanesRebuildOnlyWhatTheirKeyNames) {
  play({track("t1", "First Light"), track("t2", "Second Wind")});
  open();
  NpViews* views = NpViews::of(*app);
  views->choosePane(0);
  ASSERT_TRUE(until([&] { return find("paneContent") != nullptr; }));
  QQuickItem* column = find("coverColumn");
  QQuickItem* lyrics = find("paneContent");
  EXPECT_NE(item(lyrics, "lyricsContent"), nullptr);

  // Lyrics to comments: a new pane, the same cover column.
  views->choosePane(3);
  ASSERT_TRUE(until([&] { return find("paneContent") != lyrics; }));
  EXPECT_NE(item(find("paneContent"), "commentsContent"), nullptr);
  EXPECT_EQ(find("coverColumn"), column);

  // Up next survives a track change.
  views->choosePane(1);
  ASSERT_TRUE(until([&] { return find("paneContent")->property("name").toString() == "Up Next"; }));
  QQuickItem* upNext = find("paneContent");
  // The layout is known here only as a QQuickItem, which has no loaded member, so the signal is
  // named by string. The count runs on until the stage check below.
  QSignalSpy built(find("layout"), SIGNAL(loaded()));
  app->pl()->Next();
  ASSERT_TRUE(until([&] { return app->ps()->track()->ID == "t2"; }));
  // Gives an unwanted rebuild time to happen, since the next two checks expect nothing to change.
  QTest::qWait(50);
  EXPECT_EQ(find("paneContent"), upNext);
  EXPECT_EQ(find("coverColumn"), column);

  // Lyrics follow the track.
  views->choosePane(0);
  ASSERT_TRUE(until([&] { return item(find("paneContent"), "lyricsContent") != nullptr; }));
  QQuickItem* lyrics2 = find("paneContent");
  app->pl()->Prev();
  ASSERT_TRUE(until([&] { return app->ps()->track()->ID == "t1"; }));
  EXPECT_TRUE(until([&] { return find("paneContent") != lyrics2; }));

  // The stage rebuilds everything under the title-bar row.
  views->choosePane(2);
  ASSERT_TRUE(until([&] { return find("stageLayout") != nullptr && find("coverColumn") == nullptr; }));
  EXPECT_NE(find("stageBar"), nullptr);
  // Two track changes and a switch back to lyrics have passed since the spy began, and only the
  // move to the stage loaded the layout.
  EXPECT_EQ(built.count(), 1);
  {
    // The stage bar's heart follows the title, never on top of it.
    QQuickItem* title = find("stageTitle");
    QQuickItem* like = find("stage-like");
    ASSERT_TRUE(title && like);
    // A title without a width would make the comparison below pass for nothing.
    ASSERT_TRUE(until([&] { return title->width() > 0; }));
    EXPECT_GE(like->mapToScene({0, 0}).x(), title->mapToScene({title->width(), 0}).x());
    EXPECT_FALSE(title->property("truncated").toBool());
  }
  shot("stage.png");
  views->choosePane(6);
  ASSERT_TRUE(until([&] { return find("wallPane") != nullptr; }));
  shot("wall.png");
}

// Only the move between lyrics and stage touches the saved setting. Panes 1 and 3 leave it alone,
// and choosing the stage twice counts once.
TEST_F(NowPlayingWindow, ChoosingLyricsOrStageSavesOnlyAChange) {
  play({track("t1", "First Light")});
  NpViews* views = NpViews::of(*app);
  const auto file = data / "settings.json";
  // With the file gone, its mere presence later proves a write. Removing a file that isn't there
  // is no error.
  std::filesystem::remove(file);
  QSignalSpy edits(app.get(), &App::settingsChanged);
  views->choosePane(0);  // already lyrics
  views->choosePane(1);
  views->choosePane(3);
  EXPECT_EQ(edits.count(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  views->choosePane(2);
  EXPECT_EQ(edits.count(), 1);
  EXPECT_TRUE(app->settings().lyricsStage);
  // Read straight after the choice, so the save has to be finished when choosePane returns.
  EXPECT_NE(read(file).find("\"lyricsStage\": true"), std::string::npos) << read(file);
  views->choosePane(2);
  EXPECT_EQ(edits.count(), 1);
  views->choosePane(0);
  EXPECT_EQ(edits.count(), 2);
  EXPECT_FALSE(app->settings().lyricsStage);
}

// A show id makes the track an episode, whose tabs are 4, 1 and 3. Pane 5 joins after 4 only while
// speech is available.
TEST_F(NowPlayingWindow, TabsFollowSpeechAndCapabilitiesWithoutATrackChange) {
  music::Track ep = track("e1", "Episode One");
  ep.ShowID = "show";
  play({ep});
  NpViews* views = NpViews::of(*app);
  const auto panes = [&] {
    std::vector<int> out;
    for (const npTab& t : views->tabs()) out.push_back(t.pane);
    return out;
  };
  EXPECT_EQ(panes(), (std::vector<int>{4, 1, 3}));
  // Set directly on the state rather than through choosePane, to ask for a pane that has no tab at
  // this point.
  app->nowPlaying()->setPane(5);
  open();
  EXPECT_EQ(app->nowPlaying()->pane(), 4) << "captions fall back to about without speech";

  QSignalSpy told(views, &NpViews::tabsChanged);
  // Replacing the function tells nobody, so settingsMoved is called after each swap to have the
  // tabs worked out again.
  app->captions()->speech.Available = [] { return true; };
  app->captions()->settingsMoved();
  EXPECT_EQ(panes(), (std::vector<int>{4, 5, 1, 3}));
  app->captions()->settingsMoved();
  EXPECT_EQ(told.count(), 1) << "an equal list keeps the row";
  views->choosePane(5);
  EXPECT_EQ(views->pane(), 5);
  // Speech goes away while its pane is showing, so both the tab and the chosen pane have to give
  // way, with no track change to prompt them.
  app->captions()->speech.Available = [] { return false; };
  app->captions()->settingsMoved();
  EXPECT_EQ(app->nowPlaying()->pane(), 4);
  EXPECT_EQ(panes(), (std::vector<int>{4, 1, 3}));
}

// Lossless follows the stream type that the opener reports: "flac1" shows the mark, "t1" as an mp3
// hides it.
TEST_F(NowPlayingWindow, TheTimeRowShowsLosslessAndTheRadioChipItsStation) {
  play({track("flac1", "Lossless One")});
  open();
  EXPECT_TRUE(NpViews::of(*app)->lossless());
  EXPECT_TRUE(until([&] { return find("lossless") && find("lossless")->isVisible(); }));
  play({track("t1", "Plain One")});
  EXPECT_TRUE(until([&] { return !find("lossless")->isVisible(); }));

  using namespace std::string_literals;
  music::Track ep = track("flac2", "Episode Two");
  ep.ShowID = "show";
  // The s suffix keeps the whole key; as a plain C string it would end at the first zero byte,
  // after "fake". A digit from 0 to 7 right after \0 would be read as part of the escape. The last
  // of the three parts is the name shown.
  app->pl()->PlayRadio("fake\0st1\0Night Shift"s, {ep}, [](player::Deliver d) { d({}); });
  ASSERT_TRUE(until([&] { return find("radio-chip") && find("radio-chip")->isVisible(); }));
  EXPECT_EQ(NpViews::of(*app)->radioName(), "Night Shift");
  EXPECT_EQ(find("radio-chip")->property("text").toString(), "");
  shot("episode-radio.png");
  QTest::mouseClick(win, Qt::LeftButton, {},
                    find("radio-chip")->mapToScene(QPointF(10, find("radio-chip")->height() / 2)).toPoint());
  EXPECT_TRUE(until([&] { return app->pl()->Radio().empty(); }));
  EXPECT_EQ(app->shell()->toast(), "Left Night Shift");

  // A key of the wrong shape names no station, and is no error.
  app->pl()->PlayRadio("only-one-part", {ep}, [](player::Deliver d) { d({}); });
  // Waits for the player and the app's copy of its state, as the copy follows later and the name
  // must not be checked against the old station.
  ASSERT_TRUE(until([&] { return !app->pl()->Radio().empty() && app->ps()->radio() == "only-one-part"; }));
  EXPECT_EQ(NpViews::of(*app)->radioName(), "");
  EXPECT_EQ(NpViews::of(*app)->leaveText(""), "Leave ");
}

// A store is expected only when something in the signature differs. Seeking and doing nothing
// leave it alone, while volume, shuffle, repeat and opening the view each cost exactly one.
TEST_F(NowPlayingWindow, SyncWindowsStoresOnlyAChangedSignature) {
  play({track("t1", "First Light")});
  app->shell()->syncWindows();
  const int stored = app->shell()->windowSync().stores();
  // Returns how many stores one action caused. Both syncs are run by hand so that the change has
  // passed from the player to the windows before counting.
  const auto storesAfter = [&](const std::function<void()>& act) {
    const int before = app->shell()->windowSync().stores();
    act();
    app->syncPlayer();
    app->shell()->syncWindows();
    return app->shell()->windowSync().stores() - before;
  };
  EXPECT_EQ(storesAfter([&] { app->pl()->Seek(std::chrono::seconds(10)); }), 0);
  EXPECT_EQ(storesAfter([] {}), 0);
  EXPECT_EQ(storesAfter([&] { app->setVolume(0.3); }), 1);
  EXPECT_EQ(storesAfter([&] { app->pl()->ToggleShuffle(); }), 1);
  EXPECT_EQ(storesAfter([&] { app->pl()->CycleRepeat(); }), 1);
  EXPECT_EQ(storesAfter([&] { app->nowPlaying()->setOpen(true); }), 1);
  // A failing song can pass through several states on its way, so the check asks for at least one
  // store, not an exact number.
  EXPECT_GT(storesAfter([&] {
    app->pl()->PlayQueue({track("bad1", "Broken")}, 0);
    until([&] { return !app->pl()->Err().empty(); });
  }), 0);
  EXPECT_FALSE(app->shell()->windowSync().sig().err.empty());
  EXPECT_GT(app->shell()->windowSync().stores(), stored);
}

// Starts on the last of three tracks with repeat off, where there is nothing after it, to show
// that next keeps its full white.
TEST_F(NowPlayingWindow, TheTransportRowDrivesThePlayerAndNeverDimsNext) {
  play({track("t1", "First Light"), track("t2", "Second Wind"), track("t3", "Third Tide")}, 2);
  open();
  QQuickItem* row = nullptr;
  // The lambda also stores the row it finds, and waits for a button inside it because the row can
  // exist before its children.
  ASSERT_TRUE(until([&] { return (row = find("npTransport")) && item(row, "shuffle"); }));
  QObject* viewState = find("nowPlaying")->findChild<QObject*>("viewState");
  ASSERT_NE(viewState, nullptr);
  // Looks inside whatever row currently points to, so the same helpers serve the stage's row once
  // row is reassigned.
  const auto button = [&](const char* name) {
    QQuickItem* b = item(row, name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  };
  const auto click = [&](const char* name) {
    QQuickItem* b = button(name);
    if (!b) return;
    const QPoint at = b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint();
    QTest::mouseMove(win, at);
    QTest::mouseClick(win, Qt::LeftButton, {}, at);
  };
  const auto colour = [&](const char* name) { return button(name)->property("color").value<QColor>(); };
  const QColor white(Qt::white), dim = QColor::fromRgbF(1, 1, 1, 0.45);
  // Read anew at each call rather than stored, so a tint that changes along the way is compared
  // with its current value.
  const auto tint = [&] { return viewState->property("lightTint").value<QColor>(); };

  // Sizes follow the 28 px row: glyphs at 0.62, 0.85 and 1.25 of it.
  EXPECT_DOUBLE_EQ(button("shuffle")->property("size").toDouble(), 0.62 * 28);
  // The products are fractions, 23.8 here and 35 for play, hence the comparison for doubles.
  EXPECT_DOUBLE_EQ(button("prev")->property("size").toDouble(), 0.85 * 28);
  EXPECT_DOUBLE_EQ(button("play")->property("size").toDouble(), 1.25 * 28);
  EXPECT_DOUBLE_EQ(row->property("spacing").toDouble(), 14);

  // At the end of the order with repeat off, next is still white.
  ASSERT_FALSE(app->pl()->Shuffle());
  EXPECT_EQ(colour("next"), white);
  EXPECT_EQ(colour("shuffle"), dim);
  EXPECT_EQ(colour("repeat"), dim);
  EXPECT_EQ(button("repeat")->property("glyph").toString(), "outline/repeat");

  click("prev");
  ASSERT_TRUE(until([&] { return app->ps()->track()->ID == "t2"; }));
  click("next");
  ASSERT_TRUE(until([&] { return app->ps()->track()->ID == "t3"; }));
  // The play button toggles, so the song must be running first or the click would start it instead
  // of pausing it.
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  click("play");
  EXPECT_TRUE(until([&] { return !app->ps()->playing(); }));
  click("play");
  EXPECT_TRUE(until([&] { return app->ps()->playing(); }));

  // Shuffle and repeat light up in the light tint.
  click("shuffle");
  EXPECT_TRUE(until([&] { return app->ps()->shuffle(); }));
  EXPECT_EQ(button("shuffle")->property("glyph").toString(), "shuffle");
  EXPECT_EQ(colour("shuffle"), tint());
  // The order in which the button cycles from off: 1, then 2, then back to 0, which alone has the
  // outlined glyph and the dim colour.
  const std::vector<std::pair<int, const char*>> repeats = {{1, "repeat"}, {2, "repeat-1"}, {0, "outline/repeat"}};
  for (const auto& [mode, glyph] : repeats) {
    SCOPED_TRACE(glyph);
    click("repeat");
    EXPECT_TRUE(until([&] { return app->ps()->repeat() == mode; }));
    EXPECT_EQ(button("repeat")->property("glyph").toString(), glyph);
    EXPECT_EQ(colour("repeat"), mode ? tint() : dim);
    EXPECT_EQ(colour("next"), white);
  }
  // Leaves repeat on, as shuffle already is, so the stage's row can be seen to stay white with
  // both active.
  click("repeat");
  ASSERT_TRUE(until([&] { return app->ps()->repeat() == 1; }));
  shot("transport.png");

  // The stage bar's row: 22 px, on and off in plain white.
  NpViews::of(*app)->choosePane(2);
  QTest::qWait(200);  // the new layout settles
  ASSERT_TRUE(until([&] { return (row = find("stageTransport")) && item(row, "play"); }));
  EXPECT_DOUBLE_EQ(button("play")->property("size").toDouble(), 1.25 * 22);
  EXPECT_EQ(colour("shuffle"), white);
  EXPECT_EQ(colour("repeat"), white);
  click("next");
  // Shuffle is on, so which track comes next is open; the check asks only that t3 is left.
  EXPECT_TRUE(until([&] { return app->ps()->track()->ID != "t3"; }));
  shot("stage-transport.png");
}

// The strip turns dark and back together with shown, which changes as soon as the view is told to
// open or close.
TEST_F(NowPlayingWindow, TheCaptionStripIsDarkWhileNowPlayingIsShown) {
  play({track("t1", "First Light")});
  // The light theme is a precondition: under the dark one the strip would be dark before the view
  // opened.
  ASSERT_FALSE(app->dark());
  QQuickItem* menus = find("appMenuBar");
  ASSERT_NE(menus, nullptr);
  QSignalSpy switched(app->nowPlaying(), &NowPlaying::shownChanged);
  EXPECT_FALSE(menus->property("dark").toBool());
  open();
  EXPECT_TRUE(app->nowPlaying()->shown());
  EXPECT_TRUE(menus->property("dark").toBool());
  shot("caption-strip.png");
  // Asked again with the same state: no switch.
  app->nowPlaying()->setShown(true);
  EXPECT_EQ(switched.count(), 1);
  app->nowPlaying()->setOpen(false);
  // Checked without waiting, so shown must drop when closing begins and not when the motion ends.
  EXPECT_FALSE(app->nowPlaying()->shown());
  EXPECT_FALSE(menus->property("dark").toBool());
  EXPECT_EQ(switched.count(), 2);

  // The dark theme darkens the strip too: its titles take the theme's text.
  QQuickItem* label = find("menuLabel0");
  ASSERT_NE(label, nullptr);
  const kit::lightDark text = kit::packageTables().colors.menuText;
  EXPECT_EQ(label->property("color").value<QColor>(), text.light);
  kit::Kit::instance()->setDark(true);
  EXPECT_TRUE(menus->property("dark").toBool());
  EXPECT_EQ(label->property("color").value<QColor>(), text.dark);
  shot("caption-strip-dark.png");
  // Set back by hand, because the kit is shared and this fixture's own TearDown resets only
  // reduced motion.
  kit::Kit::instance()->setDark(false);

  // For comparison: the strip as it looked with the system's light labels.
  open();
  // Forces the light look for one picture. It comes last, so no later check depends on the strip.
  menus->setProperty("dark", false);
  shot("caption-strip-light-labels.png");
}

TEST_F(NowPlayingWindow, Screenshots) {
  play({track("t1", "First Light")});
  // The field is changed in place, so the signal is sent by hand afterwards to let the views take
  // it up.
  app->editSettings().growFromCover = true;
  Q_EMIT app->settingsChanged();
  open();
  ASSERT_TRUE(until([&] { return find("nowPlaying") != nullptr; }));
  QTest::qWait(300);  // the artwork arrives
  for (double t : {0.3, 0.6, 1.0}) {
    // jumpTo sets the value without animating, which holds the motion still for the grab. The
    // files are named by tenths: morph-3, morph-6 and morph-10.
    progress()->jumpTo(t);
    shot(("morph-" + std::to_string(static_cast<int>(t * 10)) + ".png").c_str());
  }
  // Dragged down by 200 px.
  layer()->shift()->jumpTo(200.0);
  shot("pull-200.png");
  // Undone at once, or the pictures that follow would be shifted as well.
  layer()->shift()->jumpTo(0.0);

  app->editSettings().growFromCover = false;
  Q_EMIT app->settingsChanged();
  // With growFromCover off the view counts as still, so the same halfway point now shows a slide
  // instead of the morph.
  EXPECT_TRUE(app->nowPlaying()->still());
  progress()->jumpTo(0.5);
  shot("slide.png");
  // Same halfway point again, this time as a fade; TearDown switches reduced motion off
  // afterwards.
  kit::Kit::instance()->setReduceMotion(true);
  progress()->jumpTo(0.5);
  shot("reduced-fade.png");
  progress()->jumpTo(1.0);
}

}  // namespace
}  // namespace vozo::app::testing

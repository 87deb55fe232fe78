// The radio and podcasts roads as a new user takes them, in the whole
// program over a small script plug-in whose host a loopback server answers,
// with its sound served from the same server: the radio page, a station that
// plays and asks for more, leaving it from the now-playing chip; a show found
// by search, an episode played, its last episode, the subscription and the
// podcasts page. Once in English, once in a program started in Chinese.
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <mutex>
#include <set>

#include "app/core/now_playing.h"
#include "app/core/podcasts.h"
#include "app/core/radio.h"
#include "app/core/search.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app/views/nowplaying/np_views.h"
#include "i18n/i18n.h"
#include "music/json.h"
#include "player/player.h"
#include "new_user.h"
#include "quick_view.h"
#include "support/loopback_server.h"
#include "tagged_wav.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// The plug-in: every answer comes from its host, the sound from 127.0.0.1.
std::string script(const std::string& base, const std::string& audio) {
  // `get` and `base` are used below but not defined here, so the text from fetchingScript must
  // come first and declare them. subscribeShow calls fetch itself and throws on a bad status.
  return fetchingScript(base) +
         "const q = encodeURIComponent;\n"
         "export function stations() { return get(\"/stations\"); }\n"
         "export function stationNext(a) { return get(\"/next?id=\" + q(a.id)); }\n"
         "export function search(a) { return get(\"/search?kind=\" + q(a.kind) + \"&query=\" + q(a.query)); }\n"
         "export function show(a) { return get(\"/show?id=\" + q(a.id) + \"&offset=\" + a.offset); }\n"
         "export function shows() { return get(\"/shows\"); }\n"
         "export async function subscribeShow(a) {\n"
         "  const r = await fetch(base + \"/subscribe?id=\" + q(a.id) + \"&on=\" + a.on);\n"
         "  if (!r.ok) throw new Error(\"the server answered \" + r.status);\n"
         "}\n"
         "export function stream(a) { return { url: \"" + audio + "?id=\" + q(a.id), type: \"wav\" }; }\n";
}

// More than the 50 episodes one /show answer carries, so the list is not complete until a second
// page has been fetched.
constexpr int kEpisodes = 60;

json::Value artists(const std::string& name) {
  json::Value one = json::Value::object();
  one["id"] = "";
  one["name"] = name;
  return json::Value::array({one});
}

// The two roads run in one window and their order counts: the radio road closes the now-playing
// view before the show road starts, and /shows lists nothing until /subscribe has been called.
class RadioPodcastsEndToEnd : public NewUserFixture {
 protected:
  // Language and theme are process-wide, so they are put back for the next test. `app` can be null
  // when the start failed early.
  void TearDown() override {
    if (app) app->willQuit();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }

  // The server's answers, as the plug-in's host.
  void serve() {
    server.Serve("/audio.wav", toneWav(30), "audio/wav");
    server.Handle("/stations", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"([{"id":"calm","name":"Calm Waves","description":"Slow songs for late nights"},)"
                      R"({"id":"drive","name":"Night Drive","description":"Songs for the road"},)"
                      R"({"id":"dawn","name":"Early Light","description":"Songs to wake to"}])",
                      "application/json");
    });
    // `fed` runs on across stations and requests, so no id comes twice: calm-1 and calm-2, then
    // calm-3 and calm-4. radioRoad tells tracks apart by id and relies on this. Two tracks an
    // answer keep the queue short enough for a few Nexts to bring another request.
    server.Handle("/next", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard l(mu);
      const std::string id = req.get_param_value("id");
      json::Value out = json::Value::array();
      for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(++fed);
        out.push_back({{"id", id + "-" + n}, {"name", "Tide " + n}, {"artists", artists("Ann")},
                       {"duration", 30000}});
      }
      res.set_content(out.dump(), "application/json");
    });
    server.Handle("/search", [this](const httplib::Request& req, httplib::Response& res) {
      json::Value out = json::Value::object();
      // Other kinds get an empty object, so the show's row appears only after a search for shows.
      if (req.get_param_value("kind") == "shows") out["shows"] = json::Value::array({show()});
      res.set_content(out.dump(), "application/json");
    });
    server.Handle("/show", [this](const httplib::Request& req, httplib::Response& res) {
      const int from = std::stoi(req.get_param_value("offset"));
      // Offset 0 gives episodes 0 to 49 with `more` true; offset 50 gives 50 to 59 with `more`
      // false, since 60 is not below kEpisodes.
      const int to = std::min(from + 50, kEpisodes);
      json::Value episodes = json::Value::array();
      // Ids count from 0 and names from 1, so harbour-e2 is Episode 3. The day wraps: i = 28 is
      // Mar 1 again.
      for (int i = from; i < to; ++i) {
        // No description: the About pane says so.
        episodes.push_back({{"id", "harbour-e" + std::to_string(i)},
                            {"name", "Episode " + std::to_string(i + 1)},
                            {"showId", "harbour"},
                            {"published", "Mar " + std::to_string(1 + i % 28)},
                            {"duration", 30000},
                            {"artists", artists("Harbour Talk")}});
      }
      json::Value page = {{"show", show()}, {"episodes", episodes}, {"more", to < kEpisodes}};
      res.set_content(page.dump(), "application/json");
    });
    server.Handle("/subscribe", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard l(mu);
      // The script joins `on` into the url, so the boolean arrives as text; anything but true
      // unsubscribes.
      if (req.get_param_value("on") == "true") subscribed.insert(req.get_param_value("id"));
      else subscribed.erase(req.get_param_value("id"));
      res.set_content("{}", "application/json");
    });
    server.Handle("/shows", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard l(mu);
      json::Value out = json::Value::array();
      if (subscribed.count("harbour")) out.push_back(show(true));
      res.set_content(out.dump(), "application/json");
    });
  }
  // /search and /show use the default and report the show as not subscribed whatever the set
  // holds; /shows passes true once the set has it.
  json::Value show(bool on = false) {
    return {{"id", "harbour"}, {"name", "Harbour Talk"}, {"publisher", "Night Desk"}, {"episodeCount", kEpisodes},
            {"subscribed", on}};
  }

  // A new user's program with the plug-in installed, in `language`; the
  // plug-in chosen from the sources menu.
  void startNewUser(const std::string& language) {
    zh = language == "zh-CN";
    serve();
    // Both files are written before the program starts, so the plug-in is in place for
    // chooseSource. The network permission names wave.test, the host the script's base is built
    // on, and the two must agree.
    write(data / "plugins" / "wave" / "plugin.json",
          R"({"id":"wave","name":"Wave","permissions":{"network":["wave.test"]}})");
    write(data / "plugins" / "wave" / "index.js", script(server.Url("", "wave.test"), server.Url("/audio.wav")));
    ASSERT_NO_FATAL_FAILURE(startAsNewUser(options(), language, QSize(1180, 780)));
    // toast() gives the current text alone, so each change is recorded and can still be checked
    // after another has replaced it.
    toasts = std::make_unique<ScopedConnection>(
        QObject::connect(app->shell(), &Shell::toastChanged, [this] { seenToasts.push_back(app->shell()->toast()); }));

    ASSERT_NO_FATAL_FAILURE(chooseSource("wave"));
  }

  void click(QQuickItem* it, QPointF at = {-1, -1}) {
    ASSERT_NE(it, nullptr);
    // A negative x means that no point was given. Points are in the item's own coordinates.
    if (at.x() < 0) at = QPointF(it->width() / 2, it->height() / 2);
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(at).toPoint());
  }
  // Segment i of a Segmented.
  void chooseSegment(QQuickItem* seg, int i) {
    ASSERT_NE(seg, nullptr);
    // The first segment is taken to begin 4 from the left edge. With a width of 80, segment 1 is
    // clicked at 4 + 80 * 1.5 = 124, its middle.
    const double w = seg->property("segmentWidth").toDouble();
    click(seg, QPointF(4 + w * (i + 0.5), seg->height() / 2));
  }
  // The player plays `id` and its sound moves on.
  ::testing::AssertionResult sounds(const std::function<bool(const std::string&)>& isTrack) {
    // A position beyond 300 ms shows that the sound has moved, which the playing flag alone would
    // not. The player's own error is reported ahead of a plain timeout.
    const bool ok = until([&] {
      return app->ps()->track() && isTrack(app->ps()->track()->ID) && app->ps()->playing() &&
             app->pl()->Position() > 300ms;
    });
    if (!app->ps()->err().empty()) return ::testing::AssertionFailure() << app->ps()->err();
    if (!ok) return ::testing::AssertionFailure() << "no sound from " << (app->ps()->track() ? app->ps()->track()->ID : "nothing");
    return ::testing::AssertionSuccess();
  }
  // Pictures in both themes in English, in the light one in Chinese.
  void shoot(const std::string& name) {
    // The pointer is parked at one spot inside the 1180 by 780 window, so the last click leaves no
    // hover on its button.
    QTest::mouseMove(win, QPoint(1100, 760));
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      QTest::qWait(300);
      testing::shoot(win, "radio-podcasts-e2e", name + (zh ? "_zh" : dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }

  // The radio page from the header: a station starts, Next runs the feed
  // until it asks the station again, and the chip leaves it.
  void radioRoad() {
    click(navButton(i18n::T("Radio")));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Stations; }));
    ASSERT_NE(wait("stationSwitch"), nullptr);
    QQuickItem* start = wait("start-radio");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->property("label").toString().toStdString(), i18n::T("Start Listening"));
    shoot("1-stations");

    click(start);
    // No station was chosen, so the first in the /stations answer starts, which is calm.
    ASSERT_TRUE(sounds([](const std::string& id) { return id.starts_with("calm-"); }));
    EXPECT_EQ(radioLabel(app->pl()->Radio()), "Calm Waves");
    ASSERT_NE(wait("radio-next"), nullptr);
    shoot("2-station-playing");

    const int asked = server.Hits("/next");
    for (int i = 0; i < 6 && server.Hits("/next") == asked; ++i) {
      // The id is read before the click and its change awaited after it, so one Next has taken
      // effect before another is sent and the clicks do not pile up.
      const std::string was = app->ps()->track()->ID;
      click(find("radio-next"));
      ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID != was; }));
    }
    // The request may reach the server after the loop's last look, so it is awaited here.
    ASSERT_TRUE(until([&] { return server.Hits("/next") > asked; }));
    ASSERT_TRUE(sounds([](const std::string& id) { return id.starts_with("calm-"); }));

    app->nowPlaying()->setOpen(true);
    QQuickItem* chip = wait("radio-chip");
    ASSERT_NE(chip, nullptr);
    // The view is still opening until t reaches 1, and a click before that could miss the chip.
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
    shoot("3-radio-chip");
    click(chip);
    ASSERT_TRUE(until([&] { return app->pl()->Radio().empty(); }));
    EXPECT_EQ(seenToasts.back(), i18n::Tf("Left %s", "Calm Waves"));
    shoot("4-left-the-station");
    app->nowPlaying()->setOpen(false);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() <= 0; }));
  }

  // A show found by search: an episode plays, the list runs to its last
  // episode, the show is subscribed, its About pane has no description, and
  // the podcasts page lists it.
  void showRoad() {
    app->search()->openSpotlight();
    QQuickItem* input = wait("search-input");
    ASSERT_NE(input, nullptr);
    // Keys go to the item with focus, so typing any earlier could lose the first letters.
    ASSERT_TRUE(until([&] { return input->hasActiveFocus(); }));
    for (char c : std::string("harbour")) QTest::keyClick(win, c);
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Search; }));
    chooseSegment(wait("searchKinds"), 1);
    QQuickItem* row = wait("show-harbour");
    ASSERT_NE(row, nullptr);
    shoot("5-searched-show");

    click(row);
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Show; }));
    ASSERT_NE(wait("episode2"), nullptr);
    shoot("6-show");
    click(find("episode2"));
    ASSERT_TRUE(sounds([](const std::string& id) { return id == "harbour-e2"; }));
    EXPECT_GE(server.Hits("/audio.wav"), 1);

    QQuickItem* list = find("episodes");
    ASSERT_NE(list, nullptr);
    Podcasts* pods = Podcasts::of(*app);
    // The last row may not exist before the list nears its end, so it is looked up afresh on each
    // try. The count shows that both pages have arrived, the visible row that the end is reached.
    ASSERT_TRUE(scrollToEnd(list, [&] {
      QQuickItem* last = find(("episode" + std::to_string(kEpisodes - 1)).c_str());
      return pods->entry(app->sources()->current(), "harbour")->episodes.size() == static_cast<size_t>(kEpisodes) && last && last->isVisible();
    }));
    shoot("7-last-episode");

    // The top of the list lies at originY less the top margin, not at 0: with originY -200 and a
    // margin of 20, contentY becomes -220.
    list->setProperty("contentY", list->property("originY").toDouble() - list->property("topMargin").toDouble());
    QQuickItem* subscribe = wait("subscribe");
    ASSERT_TRUE(until([&] { return subscribe->mapToScene({0, 0}).y() > 0; }));
    click(subscribe);
    ASSERT_TRUE(until([&] { return app->shell()->toast() == i18n::T("Subscribed"); }));
    EXPECT_EQ(subscribe->property("label").toString().toStdString(), i18n::T("Subscribed"));
    EXPECT_EQ(server.Hits("/subscribe"), 1);
    shoot("8-subscribed");

    app->nowPlaying()->setOpen(true);
    // Pane 4 holds the About text. harbour-e2 was the episode started above, and the server sent
    // no description for it.
    NpViews::of(*app)->choosePane(4);
    QQuickItem* about = wait("about");
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
    EXPECT_EQ(about->property("text").toString().toStdString(), i18n::T("This episode has no description"));
    shoot("9-about-without-a-description");
    app->nowPlaying()->setOpen(false);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() <= 0; }));

    // The show's page keeps the header's buttons away: the route they take.
    route shows;
    shows.page = Page::Shows;
    shows.src = "wave";
    app->router().open(shows);
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Shows; }));
    ASSERT_NE(wait("show-harbour"), nullptr);
    // The page's first fetch already finds the show, because the server lists it once /subscribe
    // has stored it.
    EXPECT_EQ(server.Hits("/shows"), 1);
    shoot("10-podcasts");
  }

  testkit::LoopbackServer server{testkit::LoopbackServer::Scheme::Http, {"wave.test"}};
  // Guards `fed` and `subscribed`, which handlers use on the server's threads. The /search and
  // /show handlers touch neither and take no lock.
  std::mutex mu;
  int fed = 0;
  std::set<std::string> subscribed;
  bool zh = false;
  std::vector<std::string> seenToasts;
  std::unique_ptr<ScopedConnection> toasts;
};

TEST_F(RadioPodcastsEndToEnd, ANewUserListensToAStationAndSubscribesToAShow) {
  startNewUser("en");
  // An ASSERT inside a helper ends that helper and not the test, so the test checks for a fatal
  // failure before it uses what the helper should have set up.
  ASSERT_FALSE(HasFatalFailure());
  radioRoad();
  ASSERT_FALSE(HasFatalFailure());
  showRoad();
}

TEST_F(RadioPodcastsEndToEnd, TheSameRoadInAProgramStartedInChinese) {
  startNewUser("zh-CN");
  ASSERT_FALSE(HasFatalFailure());
  radioRoad();
  ASSERT_FALSE(HasFatalFailure());
  showRoad();
}

}  // namespace
}  // namespace vozo::app::testing

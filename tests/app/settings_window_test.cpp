/*
 * Checks the settings window at two levels: its model, which builds sections, rows and search
 * results, and the window on screen, driven by mouse and keys. Model tests choose a page or set a
 * query, read the content back as labels, and then flip, pick or press a control by its key. View
 * tests find items by object name and wait for frames or state before going on. Both levels look
 * for effects in the stored settings, the file on disk and the running app. The language is shared
 * by the whole process, so the fixture puts it back to English after each test.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <array>

#include "app/core/menus.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/core/song_cache_use.h"
#include "app/core/tray.h"
#include "app/kit/kit.h"
#include "i18n/i18n.h"
#include "player/song_cache.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

captionFacts factsOf(bool offered, bool modelReady = false, bool downloading = false) {
  // The fields not named here keep their defaults, so a test spells out just the facts it depends
  // on.
  captionFacts f;
  f.offered = offered;
  f.modelReady = modelReady;
  f.downloading = downloading;
  return f;
}

// Captions facts the test sets; its rows: a switch disabled until the model
// is ready, and the model's progress as a live line.
class FakeCaptions : public CaptionsFacts {
 public:
  captionFacts now;
  std::string progressText;
  // Mutable because rows() is const, yet the flip function it hands out has to change this.
  mutable bool captionsOn = false;
  captionFacts facts() const override { return now; }
  std::string progress() const override { return progressText; }
  void rows(const settingsRowFn& row) const override {
    // The controls hold functions that capture this object and read it again on each call, so a
    // change of the facts shows without making new rows. It also means the window must let go of
    // this object before it is destroyed.
    row(i18n::T("Captions"), "", [this] {
      settingsControl c;
      c.key = "captions";
      c.on = [this] { return captionsOn; };
      c.flip = [this](bool on) { captionsOn = on; };
      c.disabled = [this] { return !now.modelReady; };
      return c;
    });
    row("Model", "", [this] {
      settingsControl c;
      c.kind = settingsControlKind::text;
      c.key = "model";
      c.text = [this] { return progressText; };
      return c;
    });
  }
  void set(captionFacts f) {
    // The facts are stored before the signal, so a listener that asks for them gets the new ones.
    // The signal is sent even when nothing differs, which the scrolling test relies on.
    now = std::move(f);
    Q_EMIT factsChanged();
  }
};

std::vector<std::string> ids(const QVariantList& list) {
  std::vector<std::string> out;
  // The order is kept, so comparing the result also checks the order of the sections.
  for (const QVariant& v : list) out.push_back(v.toMap()["id"].toString().toStdString());
  return out;
}

// The labels of the rows in each group shown, as "group: label".
std::vector<std::string> rowsShown(const SettingsWindow& w) {
  std::vector<std::string> out;
  for (const QVariant& g : w.content()) {
    // Content is a list of groups, each with an id and its own list of rows. Custom blocks appear
    // among the rows, as the Plugins row under about does.
    const QVariantMap group = g.toMap();
    for (const QVariant& r : group["rows"].toList()) {
      out.push_back(group["id"].toString().toStdString() + ": " + r.toMap()["label"].toString().toStdString());
    }
  }
  return out;
}

class SettingsWindowTest : public AppFixture {
 protected:
  void TearDown() override {
    // Tests here compare English texts, so a language left behind by one of them would break the
    // next.
    i18n::SetLanguage(i18n::kEnglish);
    AppFixture::TearDown();
  }
  SettingsWindow& sw() { return *app->settingsWindow(); }
  std::string help(const std::string& label) {
    for (const QVariant& g : sw().content()) {
      for (const QVariant& r : g.toMap()["rows"].toList()) {
        if (r.toMap()["label"].toString().toStdString() == label) return r.toMap()["help"].toString().toStdString();
      }
    }
    return "<none>";
  }
};

TEST(SettingsSearch, EntriesFollowTheQuery) {
  int controlsMade = 0;
  // Each row gets a function that makes its control, not the control itself. The counter shows
  // whether anyone called it.
  settingsSection s{"s", "Sound Things", "volume", [&](const settingsRowFn& row, const settingsBlockFn& block) {
                      row("Alpha", "first help", [&] {
                        ++controlsMade;
                        return settingsControl{};
                      });
                      row("Beta", "", [&] {
                        ++controlsMade;
                        return settingsControl{};
                      });
                      block("Gamma Card", "card");
                    }};
  struct probe {
    std::string query;
    bool finds;
    std::vector<std::string> entries;
  } cases[] = {
      {"", true, {"Alpha", "Beta", "Gamma Card"}},
      {"alpha", true, {"Alpha"}},
      {"first", true, {"Alpha"}},  // by its help
      {"gamma", true, {"Gamma Card"}},
      {"card", true, {"Gamma Card"}},
      {"sound", true, {"Alpha", "Beta", "Gamma Card"}},  // the title shows all
      {"zeta", false, {}},
  };
  for (const probe& p : cases) {
    SCOPED_TRACE(p.query);
    controlsMade = 0;
    // Finding a section needs just titles, labels and help texts. Making controls for that would
    // repeat the work for every section on each key typed.
    EXPECT_EQ(settingsFinds(s, p.query), p.finds);
    EXPECT_EQ(controlsMade, 0) << "the search made a control";
    std::vector<std::string> got;
    for (const settingsEntry& e : settingsEntries(s, p.query)) got.push_back(e.label);
    EXPECT_EQ(got, p.entries);
  }
  // The query is trimmed and lowered; the texts are lowered too.
  EXPECT_EQ(settingsQuery("  CaChE \t"), "cache");
  EXPECT_EQ(settingsQuery("   "), "");
  // The query is passed already lowered and matches any part of any text, with no regard for word
  // borders, so the Chinese query matches too. "Cash" shares its start with "cache" but does not
  // contain it.
  EXPECT_TRUE(settingsMatch("cache", std::array<std::string, 1>{"Song Cache"}));
  EXPECT_TRUE(settingsMatch("缓存", std::array<std::string, 1>{"歌曲缓存"}));
  EXPECT_FALSE(settingsMatch("cache", std::array<std::string, 2>{"Song", "Cash"}));
}

TEST_F(SettingsWindowTest, TheSearchFiltersTheSections) {
  start();
  // The page stays "cache" through all the queries. The first one is blank and so is no search: it
  // shows this page under its own heading.
  sw().setPage("cache");
  struct probe {
    const char* query;
    bool searching;
    std::string heading;
    std::vector<std::string> rows;
  } cases[] = {
      {"   ", false, "Cache", {"cache: Song Cache", "cache: Clear the Cache"}},
      {"CACHE", true, "Search Results", {"cache: Song Cache", "cache: Clear the Cache"}},
      {"loudness", true, "Search Results", {"playback: Even Out Loudness"}},
      {"playback", true, "Search Results", {"playback: Quality", "playback: Even Out Loudness"}},
      // Help texts count: Quality's speaks of plugins.
      {"plugins", true, "Search Results", {"playback: Quality", "about: Plugins"}},
      {"notch", true, "Search Results", {}},
      {"updates", true, "Search Results", {}},
      {"qqqq", true, "Search Results", {}},
  };
  // A word from a section's title brings all its rows, as "playback" does. A query that finds
  // nothing still counts as a search and keeps the search heading.
  for (const probe& p : cases) {
    SCOPED_TRACE(p.query);
    sw().setQuery(p.query);
    EXPECT_EQ(sw().searching(), p.searching);
    EXPECT_EQ(sw().heading().toStdString(), p.heading);
    EXPECT_EQ(rowsShown(sw()), p.rows);
  }
  // A section's title shows it under its heading.
  sw().setQuery("experiments");
  // The title match gives a single group with all three of its rows, although their labels need
  // not hold the word.
  ASSERT_EQ(sw().content().size(), 1);
  EXPECT_EQ(sw().content()[0].toMap()["heading"].toString(), "Experiments");
  EXPECT_EQ(sw().content()[0].toMap()["rows"].toList().size(), 3);
  // A sidebar click ends the search.
  sw().choose("about");
  EXPECT_EQ(sw().query(), "");
  EXPECT_FALSE(sw().searching());
  EXPECT_EQ(sw().shown(), "about");
  // The first entry of this section is a custom block, not a plain row with a control.
  EXPECT_TRUE(sw().content()[0].toMap()["rows"].toList()[0].toMap()["block"].toBool());
  // A page that names no section present shows the first.
  sw().setPage("podcasts");
  EXPECT_EQ(sw().shown(), "general");
}

TEST_F(SettingsWindowTest, TheSectionsFollowTheSources) {
  start();
  EXPECT_EQ(ids(sw().sectionList()), (std::vector<std::string>{"general", "playback", "cache", "experiments", "about"}));
  sw().setPage("playback");
  EXPECT_EQ(rowsShown(sw()), (std::vector<std::string>{"playback: Quality", "playback: Even Out Loudness"}));
  // A source with comments adds a row between the two already there. Its shows alone do not add a
  // section, because that needs captions as well.
  app->sources()->add(std::make_shared<FakeSource>("talk", std::set<std::string>{"comments", "shows"}));
  EXPECT_EQ(rowsShown(sw()), (std::vector<std::string>{"playback: Quality", "playback: Top Comments in Quiet Parts",
                                                       "playback: Even Out Loudness"}));
  // Captions offered with a source of shows add Podcasts at once.
  FakeCaptions captions;
  sw().setCaptions(&captions);
  // Captions are set but not offered yet, so there are still five sections.
  EXPECT_EQ(ids(sw().sectionList()).size(), 5u);
  captions.set(factsOf(true));
  EXPECT_EQ(ids(sw().sectionList()),
            (std::vector<std::string>{"general", "playback", "cache", "podcasts", "experiments", "about"}));
  sw().setPage("podcasts");
  EXPECT_EQ(rowsShown(sw()), (std::vector<std::string>{"podcasts: Captions", "podcasts: Model"}));
  // A switch whose disabled function turns true is disabled at once; it
  // cannot be flipped until it turns false.
  EXPECT_TRUE(sw().isDisabled("captions"));
  // The model is not ready, so the flip is refused in the window itself and does not reach the
  // control's function.
  sw().flip("captions", true);
  EXPECT_FALSE(captions.captionsOn);
  // The spy is made before the change, as it counts just the signals sent after it exists.
  QSignalSpy rev(&sw(), &SettingsWindow::revChanged);
  captions.set(factsOf(true, true));
  EXPECT_GE(rev.count(), 1);
  EXPECT_FALSE(sw().isDisabled("captions"));
  sw().flip("captions", true);
  EXPECT_TRUE(captions.captionsOn);
  // The fake is a local that dies with this test body, before the fixture takes the app down. The
  // window must not keep a pointer to it.
  sw().setCaptions(nullptr);
}

TEST_F(SettingsWindowTest, AStoredValueOutsideTheOptionsShowsTheDefaultUntilAPick) {
  write(data / "settings.json",
        R"({"appearance":"purple","playerStyle":"hologram","quality":"huge","cacheMB":777,"language":"fr"})");
  start();
  struct probe {
    const char* page;
    const char* key;
    int shown;
  } cases[] = {{"general", "appearance", 0}, {"general", "player-style", 0}, {"general", "language", 0},
               {"playback", "quality", 1},   {"cache", "cache", 2}};
  // The index falls back to the default's place, such as 1 for quality "high" and 2 for a cache of
  // 2048 MB. Looking at a page does not repair the stored value, so the odd values are still there
  // afterwards.
  for (const probe& p : cases) {
    SCOPED_TRACE(p.key);
    sw().setPage(p.page);
    EXPECT_EQ(sw().indexOf(p.key), p.shown);
  }
  EXPECT_EQ(app->settings().appearance, "purple");
  EXPECT_EQ(app->settings().quality, "huge");
  EXPECT_EQ(app->settings().cacheMB, 777);
  sw().setPage("playback");
  // The pick is what replaces "huge", and it is written to the file at once.
  sw().pick("quality", 2);
  EXPECT_EQ(app->settings().quality, "lossless");
  EXPECT_EQ(sw().indexOf("quality"), 2);
  EXPECT_NE(read(data / "settings.json").find("\"lossless\""), std::string::npos);
}

TEST_F(SettingsWindowTest, PickingALanguageAppliesItEverywhere) {
  auto o = options();
  std::vector<std::string> system = {"fr-FR", "zh-Hans-CN"};
  // The list is captured by reference, so changing it later acts like a change of the system's
  // languages.
  o.systemLanguages = [&] { return system; };
  app = std::make_unique<App>(o);
  app->ready();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  sw().open();
  ASSERT_TRUE(until([&] { return sw().window() != nullptr; }));
  sw().setPage("general");
  // The spies exist before the pick, so they show that the library page and the menus were told
  // about the new language.
  QSignalSpy localPages(app->sources()->libOf("local"), &Library::pageRevChanged);
  QSignalSpy menus(app->shell()->menus(), &Menus::itemsChanged);
  sw().pick("language", 2);
  EXPECT_EQ(app->settings().language, "zh-CN");
  EXPECT_EQ(i18n::Language(), "zh-CN");
  EXPECT_EQ(sw().window()->title().toStdString(), "设置");
  EXPECT_EQ(sw().sectionList()[0].toMap()["title"].toString().toStdString(), "通用");
  EXPECT_EQ(sw().heading().toStdString(), "通用");
  EXPECT_EQ(sw().content()[0].toMap()["rows"].toList()[0].toMap()["label"].toString().toStdString(), "语言");
  EXPECT_EQ(sw().texts()["search"].toString().toStdString(), "搜索");
  EXPECT_GE(menus.count(), 1);
  // The second menu's label is compared with its English text, which shows that the menu bar was
  // rebuilt in the new language.
  EXPECT_NE(app->shell()->menus()->bar().at(1).Label, "File");
  EXPECT_GE(localPages.count(), 1);
  // "Follow System" stores "system" and takes the first English or Chinese
  // language of the system's list.
  sw().pick("language", 1);
  EXPECT_EQ(i18n::Language(), "en");
  // fr-FR is passed over and zh-Hans-CN taken, which gives zh-CN. The setting keeps "system" and
  // not the language found, so a later start can choose anew.
  sw().pick("language", 0);
  EXPECT_EQ(app->settings().language, "system");
  EXPECT_EQ(i18n::Language(), "zh-CN");
  EXPECT_EQ(sw().indexOf("language"), 0);
  system = {"de"};
  // The list is read again at a pick, so the same option is picked once more. German is neither
  // English nor Chinese, and English is the fallback.
  sw().pick("language", 0);
  EXPECT_EQ(i18n::Language(), "en");
  EXPECT_NE(read(data / "settings.json").find("\"language\": \"system\""), std::string::npos);
}

TEST_F(SettingsWindowTest, AppearanceStyleAndLoudnessApplyAtOnce) {
  start();
  sw().setPage("general");
  sw().pick("appearance", 2);
  EXPECT_EQ(app->settings().appearance, "dark");
  EXPECT_TRUE(app->dark());
  EXPECT_TRUE(kit::Kit::instance()->pal()->property("dark").toBool());
  sw().pick("appearance", 1);
  EXPECT_FALSE(app->dark());

  std::vector<std::string> renders;
  sw().setRenderArt([&](const std::string& style) { renders.push_back(style); });
  // The picks 1, 0, 1, 2 ask for art twice: vinyl once and then cassette. Option 0 asks for none,
  // and going back to vinyl does not ask again.
  sw().pick("player-style", 1);
  sw().pick("player-style", 0);
  sw().pick("player-style", 1);
  sw().pick("player-style", 2);
  EXPECT_EQ(app->settings().playerStyle, "cassette");
  EXPECT_EQ(renders, (std::vector<std::string>{"vinyl", "cassette"}));

  // Even Out Loudness sets the volume again, which asks whether it applies.
  sw().setPage("playback");
  ASSERT_NE(app->pl(), nullptr);
  int asked = 0;
  // The player calls this when it needs to know whether to even out loudness. It counts the calls
  // and answers from the stored setting, so one flip gives exactly one call.
  app->pl()->Normalize = [&] {
    ++asked;
    return app->settings().normalize;
  };
  sw().flip("normalize", false);
  EXPECT_FALSE(app->settings().normalize);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(sw().isOn("normalize"));
}

TEST_F(SettingsWindowTest, TheSongCacheRows) {
  start();
  ASSERT_NE(app->pl()->Cache, nullptr);
  sw().setPage("cache");
  // 5 << 20 is 5,242,880 bytes, which the help text shows as 5 MB.
  app->songCache()->setUsed(5 << 20);
  EXPECT_NE(help("Song Cache").find("5 MB used"), std::string::npos);
  EXPECT_FALSE(sw().isDisabled("clear-cache"));
  // Clear shows nothing used at once, before the cache is measured again.
  sw().press("clear-cache");
  EXPECT_EQ(app->songCache()->used(), 0);
  EXPECT_NE(help("Song Cache").find("0 MB used"), std::string::npos);
  EXPECT_TRUE(sw().isDisabled("clear-cache"));
  // Off stores 0, trims the cache and measures it.
  app->songCache()->setUsed(-1);
  EXPECT_NE(help("Song Cache").find("Measuring"), std::string::npos);
  EXPECT_TRUE(sw().isDisabled("clear-cache"));
  sw().pick("cache", 0);
  EXPECT_EQ(app->settings().cacheMB, 0);
  // The size arrives later than the pick, so the test waits for it to go from -1 to 0.
  ASSERT_TRUE(until([&] { return app->songCache()->used() == 0; }));
  EXPECT_NE(help("Song Cache").find("0 MB used"), std::string::npos);
  EXPECT_TRUE(sw().isDisabled("clear-cache"));
  EXPECT_NE(read(data / "settings.json").find("\"cacheMB\": 0"), std::string::npos);
}

TEST_F(SettingsWindowTest, OpenFolderMakesTheFolderThenShowsIt) {
  std::vector<QUrl> shown;
  auto was = openDesktopUrl;
  // The function that opens a URL is a replaceable global, so the test records the call and no
  // file manager starts.
  openDesktopUrl = [&](const QUrl& u) {
    shown.push_back(u);
    return true;
  };
  const fs::path folder = root / "a" / "b";
  openFolder(folder);
  // Restored before the checks: a failed assertion returns early and would leave behind a function
  // that refers to a local already gone.
  openDesktopUrl = was;
  EXPECT_TRUE(fs::is_directory(folder));
  // The bits add up to 0755: all for the owner, read and enter for everyone else.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                fs::perms::others_exec);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].toLocalFile().toStdString(), folder.string());
}

}  // namespace
}  // namespace vozo::app::testing

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

class SettingsViewTest : public SettingsWindowTest {
 protected:
  QQuickWindow* openWindow() {
    sw().open();
    QQuickWindow* w = sw().window();
    // An ASSERT cannot be used here because the function returns a value. Callers therefore check
    // the result for null themselves.
    EXPECT_NE(w, nullptr);
    if (w) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    return w;
  }
  // The lookup starts at the current window's content, so it needs an open window and follows a
  // reopened one.
  QQuickItem* find(const char* name) { return item(sw().window()->contentItem(), name); }
  double scrollY() { return find("settingsScroll")->property("contentY").toDouble(); }
};

TEST_F(SettingsViewTest, OneWindowItsKeysAndItsPlace) {
  startWindowed();
  QQuickWindow* w = openWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->width(), 780);
  EXPECT_EQ(w->height(), 640);
  EXPECT_EQ(w->minimumSize(), QSize(640, 420));
  EXPECT_EQ(w->title(), "Settings");
  EXPECT_TRUE(w->flags() & Qt::FramelessWindowHint);
  // A second open raises the same window.
  sw().open();
  EXPECT_EQ(sw().window(), w);
  // Keys and focus depend on the window being active, so this has to come before the first key.
  ASSERT_TRUE(activate(w));
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(find("settingsSearch")->hasActiveFocus());
  // The keys are sent one by one, as a user types them, and the query follows the field.
  for (char c : std::string("cache")) QTest::keyClick(w, c);
  EXPECT_EQ(sw().query(), "cache");
  EXPECT_EQ(find("settingsHeading")->property("text").toString(), "Search Results");
  w->setGeometry(QRect(60, 70, 700, 500));
  // The window system may apply a new size later. Closing before that could store the old one.
  ASSERT_TRUE(until([&] { return w->width() == 700; }));
  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  // Once closed, the old pointer must not be used again, so w is set anew below.
  ASSERT_TRUE(until([&] { return sw().window() == nullptr; }));
  EXPECT_NE(read(data / "window-state.json").find("settings-pages"), std::string::npos);
  // Reopened: the same place, section and search.
  w = openWindow();
  ASSERT_NE(w, nullptr);
  // The size is compared but not the position.
  EXPECT_EQ(w->size(), QSize(700, 500));
  EXPECT_EQ(sw().query(), "cache");
  EXPECT_EQ(find("settingsSearch")->property("text").toString(), "cache");
  // A sidebar click shows the section and clears the search.
  QQuickItem* about = find("nav-about");
  ASSERT_NE(about, nullptr);
  // The point lies inside the sidebar entry and is mapped to scene coordinates, which the click
  // expects.
  QTest::mouseClick(w, Qt::LeftButton, {}, about->mapToScene(QPointF(40, 17)).toPoint());
  ASSERT_TRUE(until([&] { return sw().shown() == "about" && sw().query().isEmpty(); }));
  EXPECT_EQ(find("settingsSearch")->property("text").toString(), "");
  ASSERT_NE(find("aboutCard"), nullptr);
}

TEST_F(SettingsViewTest, SearchingAndChoosingShowAndHideRowsWithoutMakingThemAgain) {
  startWindowed();
  QQuickWindow* w = openWindow();
  ASSERT_NE(w, nullptr);
  // A QPointer turns null when its item is deleted. Together with looking the row up again by
  // name, it shows that the same item is kept and not a new one under the old name.
  QPointer<QQuickItem> clear = find("row-clear-cache");
  QPointer<QQuickItem> smoke = find("row-smoke");
  ASSERT_NE(clear, nullptr);
  ASSERT_NE(smoke, nullptr);
  // A hidden row must take up no space either, so its height is checked along with its visibility.
  const auto shown = [&](QQuickItem* row) { return row->isVisible() && row->height() > 0; };
  for (const char* q : {"c", "ca", "cac", "cache"}) {
    sw().setQuery(q);
    EXPECT_EQ(find("row-clear-cache"), clear.data()) << q;
    EXPECT_TRUE(shown(clear)) << q;
  }
  EXPECT_FALSE(shown(smoke));
  // Back to a section: its rows show, the search's hide.
  sw().setQuery("");
  sw().choose("experiments");
  EXPECT_TRUE(shown(smoke));
  EXPECT_FALSE(shown(clear));
  EXPECT_EQ(find("row-smoke"), smoke.data());
  // The first row shown in a box has no rule above it.
  sw().setQuery("trailing smoke");
  ASSERT_TRUE(shown(smoke));
  const QQuickItem* box = smoke->parentItem();
  ASSERT_NE(box, nullptr);
  for (QQuickItem* rule : box->childItems()) {
    if (rule != smoke) EXPECT_FALSE(rule->isVisible());
  }
  sw().close();
  ASSERT_TRUE(until([&] { return sw().window() == nullptr; }));
}

TEST_F(SettingsViewTest, TheRowsControlsAnswerTheirClicks) {
  startWindowed();
  QQuickWindow* w = openWindow();
  ASSERT_NE(w, nullptr);
  // A row shown by a choice is placed on the next frame: clicks wait for it.
  const auto placed = [&] {
    // The spy comes before update(), so the frame cannot be missed. The update asks for one, since
    // an idle window may draw nothing and the wait would then run out after five seconds.
    QSignalSpy frame(w, &QQuickWindow::frameSwapped);
    w->update();
    return frame.wait(5000);
  };
  const auto click = [&](QQuickItem* it) {
    // A failed ASSERT in a lambda leaves just the lambda. That is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE, which stops the test as well.
    ASSERT_NE(it, nullptr);
    ASSERT_TRUE(placed());
    ASSERT_TRUE(it->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  };
  // A switch.
  sw().choose("experiments");
  // The click is compared with the value before it, so the test does not depend on the switch's
  // default.
  const bool smoke = app->settings().smoke;
  ASSERT_NO_FATAL_FAILURE(click(find("smoke")));
  EXPECT_EQ(app->settings().smoke, !smoke);
  EXPECT_EQ(find("smoke")->property("checked").toBool(), !smoke);
  // A segment: the appearance applies at once.
  sw().choose("general");
  QQuickItem* appearance = find("appearance");
  ASSERT_NE(appearance, nullptr);
  // Segments are named by their place, so the third one is looked up inside its own control.
  ASSERT_NO_FATAL_FAILURE(click(item(appearance, "segment2")));
  EXPECT_TRUE(app->dark());
  EXPECT_NE(read(data / "settings.json").find("\"dark\""), std::string::npos);
  // A capsule: the plug-ins page opens in the main window.
  sw().choose("about");
  ASSERT_NO_FATAL_FAILURE(click(find("open-plugins")));
  EXPECT_EQ(app->router().shown().page, Page::Plugins);
  sw().close();
  ASSERT_TRUE(until([&] { return sw().window() == nullptr; }));
}

// A new user's round: the window from the header, Ctrl+, and the tray; the
// language and look; the song cache; a search; Ctrl+W.
TEST_F(SettingsViewTest, ANewUsersRound) {
  startWindowed();
  QQuickWindow* main = app->win();
  ASSERT_NE(main, nullptr);
  const auto placed = [](QQuickWindow* w) {
    QSignalSpy frame(w, &QQuickWindow::frameSwapped);
    w->update();
    return frame.wait(5000);
  };
  const auto click = [&](QQuickWindow* w, QQuickItem* it) {
    ASSERT_NE(it, nullptr);
    ASSERT_TRUE(placed(w));
    QTest::mouseClick(w, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  };
  const auto closeByKeys = [&] {
    // The window is fetched on each call, because every way in opens a new one after the last was
    // closed.
    QQuickWindow* w = sw().window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(activate(w));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(until([&] { return sw().window() == nullptr; }));
  };
  // Three ways in.
  ASSERT_NO_FATAL_FAILURE(click(main, item(main->contentItem(), "settings-trigger")));
  ASSERT_TRUE(until([&] { return sw().window() != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(closeByKeys());
  ASSERT_TRUE(activate(main));
  QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return sw().window() != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(closeByKeys());
  bool fromTray = false;
  for (const menuItem& m : app->shell()->tray().items()) {
    // A tray entry is not an item in a window, so its function is called directly. An entry
    // without one is skipped.
    if (m.Label == "Settings…" && m.Click) {
      m.Click();
      fromTray = true;
    }
  }
  EXPECT_TRUE(fromTray);
  QQuickWindow* w = sw().window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(activate(w));

  // A list is picked from the keyboard once open.
  const auto pickFromList = [&](const char* key, int index) {
    QQuickItem* list = find(key);
    ASSERT_NO_FATAL_FAILURE(click(w, list));
    // Keys sent before the list is open would not move its highlight, and the loops below would
    // not end.
    ASSERT_TRUE(until([&] { return list->property("popup").value<QObject*>()->property("opened").toBool(); }));
    while (list->property("highlightedIndex").toInt() < index) QTest::keyClick(w, Qt::Key_Down);
    while (list->property("highlightedIndex").toInt() > index) QTest::keyClick(w, Qt::Key_Up);
    QTest::keyClick(w, Qt::Key_Return);
  };
  // 简体中文, then dark, then Vinyl.
  ASSERT_NO_FATAL_FAILURE(pickFromList("language", 2));
  // Items are found by object name and not by text, so the same lookups work after the language
  // has changed.
  ASSERT_TRUE(until([&] { return app->settings().language == "zh-CN"; }));
  EXPECT_TRUE(until([&] { return w->title() == "设置"; }));
  ASSERT_NO_FATAL_FAILURE(click(w, item(find("appearance"), "segment2")));
  EXPECT_TRUE(app->dark());
  std::vector<std::string> renders;
  sw().setRenderArt([&](const std::string& style) { renders.push_back(style); });
  ASSERT_NO_FATAL_FAILURE(click(w, item(find("player-style"), "segment1")));
  EXPECT_EQ(app->settings().playerStyle, "vinyl");
  EXPECT_EQ(renders, std::vector<std::string>{"vinyl"});

  // The song cache: Off, then Clear.
  sw().choose("cache");
  ASSERT_NO_FATAL_FAILURE(pickFromList("cache", 0));
  ASSERT_TRUE(until([&] { return app->settings().cacheMB == 0; }));
  // Clearing is disabled at 0 bytes, so a size is set to give the button something to clear.
  app->songCache()->setUsed(5 << 20);
  ASSERT_TRUE(until([&] { return find("clear-cache")->isEnabled(); }));
  ASSERT_NO_FATAL_FAILURE(click(w, find("clear-cache")));
  EXPECT_EQ(app->songCache()->used(), 0);

  // A search typed into the field, in the window's language, then Ctrl+W.
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  // These characters have no key of their own, so each is sent as text with an unknown key code,
  // much as an input method would deliver it.
  for (const QChar c : QStringLiteral("缓存")) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), {});
  EXPECT_EQ(sw().query(), QStringLiteral("缓存"));
  EXPECT_EQ(find("settingsHeading")->property("text").toString(), "搜索结果");
  EXPECT_TRUE(find("row-clear-cache")->isVisible());
  ASSERT_NO_FATAL_FAILURE(closeByKeys());
  // The file is read at the end of the round, so it shows that later changes did not undo the
  // earlier ones.
  const std::string stored = read(data / "settings.json");
  for (const char* want : {"\"zh-CN\"", "\"dark\"", "\"vinyl\"", "\"cacheMB\": 0"})
    EXPECT_NE(stored.find(want), std::string::npos) << want;
}

TEST_F(SettingsViewTest, ScrolledContentShowsTheTopEdgeAndCaptionsNoticesLeaveItAlone) {
  startWindowed();
  app->sources()->add(std::make_shared<FakeSource>("talk", std::set<std::string>{"shows"}));
  FakeCaptions captions;
  // Captions are offered and the model is still downloading. With the source of shows added above,
  // this brings the Podcasts section into the search.
  captions.set(factsOf(true, false, true));
  sw().setCaptions(&captions);
  // A single letter matches many rows, so the content grows well past the window's height of 420
  // and can be scrolled.
  sw().setQuery("e");
  QQuickWindow* w = openWindow();
  ASSERT_NE(w, nullptr);
  w->resize(700, 420);
  QQuickItem* edge = find("settingsTopEdge");
  ASSERT_TRUE(until([&] { return edge->opacity() == 0; }));
  QQuickItem* scroll = find("settingsScroll");
  ASSERT_TRUE(until([&] { return scroll->property("contentHeight").toDouble() > 700; }));
  scroll->setProperty("contentY", 200);
  ASSERT_TRUE(until([&] { return edge->opacity() == 1; }));
  // A download reports many times a second; what the rows show stays.
  QQuickItem* model = find("model");
  ASSERT_NE(model, nullptr);
  // The count of rebuilds is taken before the reports start. A rebuild would also take the user
  // back to the top, so it must not happen for progress alone.
  const int builds = sw().contentBuilds();
  int reports = 0;
  QTimer beat;
  // Each beat changes the progress text and then announces the same facts again. The text must
  // reach the row, while the unchanged facts must cause no rebuild.
  QObject::connect(&beat, &QTimer::timeout, [&] {
    ++reports;
    captions.progressText = std::to_string(reports) + " MB";
    Q_EMIT captions.progressChanged();
    captions.set(captions.now);
  });
  beat.start(300);
  ASSERT_TRUE(until([&] { return reports >= 4; }));
  EXPECT_TRUE(until([&] { return model->property("text").toString() == QString::number(reports) + " MB"; }));
  EXPECT_EQ(sw().contentBuilds(), builds);
  EXPECT_EQ(scroll->property("contentY").toDouble(), 200);
  // What the rows show changed: rebuilt, and back to the top.
  beat.stop();
  // The timer is stopped first, so the one extra build counted below comes from this change: the
  // download has ended and the model is ready.
  captions.set(factsOf(true, true));
  EXPECT_EQ(sw().contentBuilds(), builds + 1);
  EXPECT_TRUE(until([&] { return scroll->property("contentY").toDouble() == 0; }));
  sw().close();
  ASSERT_TRUE(until([&] { return sw().window() == nullptr; }));
  // The fake is a local here too, so the window lets go of it before the test returns.
  sw().setCaptions(nullptr);
}

TEST_F(SettingsViewTest, Pictures) {
  startWindowed();
  QQuickWindow* w = openWindow();
  ASSERT_NE(w, nullptr);
  struct scene {
    const char* language;
    const char* appearance;
    const char* suffix;
  } scenes[] = {{"en", "light", "light"}, {"en", "dark", "dark"}, {"zh-CN", "light", "zh"}};
  // Each of the three scenes takes five pages, one search and one empty search, so seven pictures,
  // or 21 in all. The suffix keeps their names apart.
  for (const scene& s : scenes) {
    sw().setLanguage(s.language);
    app->editSettings().appearance = s.appearance;
    // Editing the settings directly does not tell the app, so the change is announced here before
    // the pictures.
    app->changed();
    for (const char* page : {"general", "playback", "cache", "experiments", "about"}) {
      sw().choose(page);
      // The pause gives the window time to draw the new page before it is captured.
      QTest::qWait(150);
      shoot(w, "settings", std::string(page) + "-" + s.suffix);
    }
    // One side is made a std::string because comparing two char pointers would compare addresses,
    // not text. The query has to be in the window's language to find the cache rows.
    sw().setQuery(s.language == std::string("en") ? "cache" : "缓存");
    QTest::qWait(150);
    shoot(w, "settings", std::string("search-") + s.suffix);
    sw().setQuery("qqqq");
    QTest::qWait(150);
    ASSERT_TRUE(find("settingsNone")->isVisible());
    shoot(w, "settings", std::string("none-") + s.suffix);
    // Cleared so that the next scene does not start in the middle of a search.
    sw().setQuery("");
  }
}

}  // namespace
}  // namespace vozo::app::testing

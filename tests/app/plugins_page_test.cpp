#include <future>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app_fixture.h"
#include "plugin/plugin.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// --- The card facts that need no window ------------------------------------

TEST(PluginCardFacts, VersionLabels) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.2.0", "v1.2.0"}, {"v1.2.0", "v1.2.0"}, {"V2", "vV2"}, {"", ""}, {"2024.1", "v2024.1"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(versionLabel(in), want) << in;
}

TEST(PluginCardFacts, MonogramHueAndLetter) {
  EXPECT_EQ(monogramHue("abc"), 251);
  EXPECT_EQ(monogramHue(""), 61);
  const std::pair<QString, QString> letters[] = {
      {"  éclair", "É"}, {"", "?"}, {"   ", "?"}, {"radio", "R"}, {"𝄞 clef", "𝄞"}, {"\t中文", "中"}};
  for (const auto& [name, want] : letters) EXPECT_EQ(monogramLetter(name), want) << name.toStdString();
  // The gradient's stops are real colours, darker at the bottom.
  const auto [top, bottom] = monogramStops(251);
  EXPECT_TRUE(top.isValid());
  EXPECT_GT(top.lightnessF(), bottom.lightnessF());
}

TEST(PluginCardFacts, AvatarAddressEscapesTheOwner) {
  EXPECT_EQ(githubAvatarURL("someone"), "https://github.com/someone.png?size=120");
  EXPECT_EQ(githubAvatarURL("my org"), "https://github.com/my%20org.png?size=120");
  EXPECT_EQ(githubAvatarURL("a/b?c"), "https://github.com/a%2Fb%3Fc.png?size=120");
}

TEST(PluginCardFacts, CategoryLabels) {
  const std::pair<const char*, const char*> cases[] = {{"domestic", "Domestic"},
                                                       {"global", "International"},
                                                       {"podcast", "Podcasts & Radio"},
                                                       {"", "All Categories"},
                                                       {"Podcast", "All Categories"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(categoryLabel(in), want) << in;
}

// A source whose settings hold what the case gives.
class SetSource : public vozo::testing::FakeSource {
 public:
  using FakeSource::FakeSource;
  std::map<std::string, std::string> values;
  std::string Setting(const std::string& key) override { return values.count(key) ? values[key] : std::string(); }
};

TEST(PluginCardFacts, SetupNotices) {
  music::Info info;
  info.Settings = {music::Setting{.Key = "server", .Label = "Server"}, music::Setting{.Key = "token", .Label = "Token"}};
  const struct {
    const char* name;
    std::string reason;
    std::map<std::string, std::string> values;
    std::string want;
  } cases[] = {
      {"the plug-in's own reason wins", "Sign in on the website first", {}, "Sign in on the website first"},
      {"every empty setting, in order", "", {}, "Fill in Server, Token for it to work"},
      {"only spaces is empty", "", {{"server", "  "}, {"token", "t"}}, "Fill in Server for it to work"},
      {"all filled", "", {{"server", "s"}, {"token", "t"}}, "Fake fm needs setting up first"},
  };
  for (const auto& c : cases) {
    auto src = std::make_shared<SetSource>("fm");
    src->values = c.values;
    Library lib(src);
    lib.setupReason = c.reason;
    EXPECT_EQ(setupNotice(&lib, info), c.want) << c.name;
  }
}

// --- The page in the real window -------------------------------------------

plugin::RegistryEntry entry(const std::string& id, const std::string& name, const std::string& category,
                            const std::string& description) {
  plugin::RegistryEntry e;
  e.ID = id;
  e.Name = name;
  e.Version = "1.0.0";
  e.Category = category;
  e.Description = description;
  return e;
}

class PluginsPageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // alpha from a GitHub repository, beta from this computer, gamma from
    // the official registry.
    plugin("alpha", "alpha");
    write(data / "plugins" / "alpha" / ".origin.json", R"({"repo":"owner/github-tools","version":"1.0.0"})");
    plugin("beta", "beta");
    plugin("gamma", "gamma");
    write(data / "plugins" / "gamma" / ".origin.json",
          std::string(R"({"registry":")") + std::string(plugin::kOfficialRegistry) + R"(","version":"2.0.0"})");
    launch();
  }
  // The window, made afresh: its texts are those of the language then.
  void launch() {
    app.reset();
    startWindowed();
    ASSERT_TRUE(activate(win));
    page().setFetchRegistry([this]() -> Result<plugin::Registry> {
      ++fetches;
      std::shared_future<void> wait = gate;
      if (wait.valid()) wait.wait();
      std::lock_guard lock(mu);
      if (answers.empty()) return Error::New("registry down");
      auto next = answers.front();
      answers.erase(answers.begin());
      return next;
    });
  }

  PluginPage& page() { return *app->pluginPage(); }
  Library* lib(const std::string& id) {
    for (Library* l : app->sources()->allLibs()) {
      if (l->id == id) return l;
    }
    return nullptr;
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // Every item of that name in the window's item tree.
  std::vector<QQuickItem*> all(const char* name) {
    std::vector<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (at->objectName() == name) found.push_back(at);
      for (QQuickItem* c : at->childItems()) walk(c);
    };
    walk(win->contentItem());
    return found;
  }
  std::vector<std::string> installedIds() {
    std::vector<std::string> ids;
    for (const auto& e : page().installed()->entries()) {
      ids.push_back(qvariant_cast<Library*>(e.item.value("lib"))->id);
    }
    return ids;
  }
  std::vector<std::string> listingIds() {
    std::vector<std::string> ids;
    for (const auto& e : page().listings()->entries()) ids.push_back(e.key.toStdString());
    return ids;
  }
  QQuickItem* cardOf(const std::string& id) {
    for (QQuickItem* c : all("pluginCard")) {
      auto* l = c->property("library").value<Library*>();
      if (l && l->id == id) return c;
    }
    return nullptr;
  }
  void openPlugins() {
    route r;
    r.page = Page::Plugins;
    app->router().open(r);
  }
  void answer(Result<plugin::Registry> r) {
    std::lock_guard lock(mu);
    answers.push_back(std::move(r));
  }
  static plugin::Registry registry(std::vector<plugin::RegistryEntry> entries) {
    plugin::Registry r;
    r.Plugins = std::move(entries);
    return r;
  }
  static plugin::Registry sample() {
    return registry({entry("fm", "Night FM", "podcast", "Talk radio all night"),
                     entry("pods", "Pods", "podcast", "Shows and episodes"),
                     entry("city", "City Sounds", "domestic", "Music of the city"),
                     entry("world", "World Beat", "global", "Songs from everywhere")});
  }
  void settle() { QTest::qWait(400); }

  std::atomic<int> fetches{0};
  std::shared_future<void> gate;
  std::mutex mu;
  std::vector<Result<plugin::Registry>> answers;
};

TEST_F(PluginsPageTest, InstalledSearchKeepsTheRightCards) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("localCard") != nullptr; }));
  const std::vector<std::string> all = {"local", "alpha", "beta", "gamma"};
  struct {
    const char* query;
    std::vector<std::string> want;
  } cases[] = {
      {"local", {"local"}},
      {"built", {"local"}},
      // Only the repository reference holds it: the card's "GitHub" word is not searched.
      {"github", {"alpha"}},
      {"ALPHA", {"alpha"}},
      {"computer", {"beta"}},
      {"official", {"gamma"}},
      {"   ", all},
      {"plug-in b", {"beta"}},
      {"nothing like it", {}},
  };
  for (const auto& c : cases) {
    page().setInstalledQuery(c.query);
    EXPECT_EQ(installedIds(), c.want) << c.query;
  }

  // Spaces only: every card and the clear button, never the empty state.
  page().setInstalledQuery("   ");
  ASSERT_TRUE(until([&] { return find("clear") && find("clear")->isVisible(); }));
  EXPECT_FALSE(find("installedEmpty")->isVisible());

  // No match: the quoted trimmed text, and Clear Search brings all back.
  page().setInstalledQuery("  Zebra ");
  ASSERT_TRUE(until([&] { return find("installedEmpty")->isVisible(); }));
  EXPECT_EQ(find("emptyTitle")->property("text").toString(), QString("No plugins found for “Zebra”"));
  shoot(win, "plugins", "installed-nomatch-light");
  QQuickItem* clear = find("empty-clear");
  ASSERT_TRUE(clear && clear->isVisible());
  QTest::mouseClick(win, Qt::LeftButton, {}, clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return installedIds() == all; }));
  EXPECT_TRUE(page().installedQuery().isEmpty());
}

TEST_F(PluginsPageTest, ACardKeepsItsElementThroughFilteringAndANewRecordGetsANewOne) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("pluginCard") != nullptr; }));
  settle();
  QPointer<QQuickItem> gamma = cardOf("gamma");
  ASSERT_NE(gamma, nullptr);
  page().setInstalledQuery("gamma");
  ASSERT_TRUE(until([&] { return installedIds() == std::vector<std::string>{"gamma"}; }));
  settle();
  EXPECT_EQ(cardOf("gamma"), gamma.data());
  page().setInstalledQuery("");
  settle();
  EXPECT_EQ(cardOf("gamma"), gamma.data());

  // The same plug-in registered again is a new record: a new card.
  Library* old = lib("gamma");
  ASSERT_NE(old, nullptr);
  auto loaded = plugin::Plugin::Load(data / "plugins" / "gamma", data / "plugin-data");
  ASSERT_TRUE(loaded);
  app->pluginInstaller()->registerPlugin(*loaded);
  ASSERT_TRUE(until([&] { return cardOf("gamma") && cardOf("gamma") != gamma.data(); }));
}

TEST_F(PluginsPageTest, CountsFollowSourcesAndTheIndex) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("localCard") != nullptr; }));
  EXPECT_EQ(page().installedCount(), "4");
  // No index yet: no count.
  EXPECT_EQ(page().communityCount(), "");
  answer(registry({}));
  page().chooseTab(true);
  ASSERT_TRUE(until([&] { return page().hasIndex(); }));
  EXPECT_EQ(page().communityCount(), "0");
  ASSERT_TRUE(until([&] { return find("emptyNotice") && find("emptyNotice")->isVisible(); }));
  shoot(win, "plugins", "community-empty-light");
  // The empty index is fetched again on the next opening.
  answer(sample());
  page().chooseTab(false);
  page().chooseTab(true);
  ASSERT_TRUE(until([&] { return page().communityCount() == "4"; }));
  EXPECT_EQ(fetches.load(), 2);
  // A failed refresh keeps the old count.
  page().refreshCommunity();
  ASSERT_TRUE(until([&] { return page().failed(); }));
  EXPECT_EQ(page().communityCount(), "4");
}

TEST_F(PluginsPageTest, CommunityLoadsOnceAnHourFiltersAndSurvivesAFailure) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("localCard") != nullptr; }));
  std::promise<void> go;
  gate = go.get_future().share();
  answer(sample());
  page().chooseTab(true);
  // The first opening shows six placeholders while the index comes.
  ASSERT_TRUE(until([&] { return find("skeleton") && find("skeleton")->isVisible(); }));
  EXPECT_EQ(find("skeleton")->property("count").toInt(), 6);
  shoot(win, "plugins", "community-loading-light");
  // A second Refresh while it runs starts nothing.
  page().refreshCommunity();
  go.set_value();
  ASSERT_TRUE(until([&] { return find("listingCard") != nullptr; }));
  EXPECT_FALSE(find("skeleton")->isVisible());
  EXPECT_EQ(fetches.load(), 1);
  settle();
  shoot(win, "plugins", "community-light");

  // Within the hour: no fetch.
  now += 59min;
  page().chooseTab(false);
  page().chooseTab(true);
  settle();
  EXPECT_EQ(fetches.load(), 1);

  // Categories and search.
  page().setCategory("podcast");
  EXPECT_EQ(listingIds(), (std::vector<std::string>{"fm", "pods"}));
  page().setCategory("");
  page().setCommunityQuery("  Radio ");
  EXPECT_EQ(listingIds(), std::vector<std::string>{"fm"});
  page().setCategory("global");
  EXPECT_TRUE(listingIds().empty());
  QQuickItem* hint = nullptr;
  ASSERT_TRUE(until([&] {
    for (QQuickItem* e : all("empty")) {
      if (e->isVisible()) hint = e;
    }
    return hint != nullptr;
  }));
  EXPECT_EQ(hint->property("text").toString(), QString("No plugins match your search or category"));
  EXPECT_FALSE(find("emptyNotice")->isVisible());
  page().setCategory("");
  page().setCommunityQuery("");

  // An hour on, the fetch fails: the grid stays under the notice.
  now += 2min;
  page().chooseTab(false);
  page().chooseTab(true);
  ASSERT_TRUE(until([&] { return page().failed(); }));
  EXPECT_EQ(fetches.load(), 2);
  ASSERT_TRUE(until([&] { return find("failedNotice") && find("failedNotice")->isVisible(); }));
  EXPECT_NE(find("listingCard"), nullptr);
  EXPECT_EQ(listingIds().size(), 4u);
  settle();
  shoot(win, "plugins", "community-failed-light");
  // After a failure the next opening fetches again.
  answer(sample());
  page().chooseTab(false);
  page().chooseTab(true);
  ASSERT_TRUE(until([&] { return !page().loading() && !page().failed(); }));
  EXPECT_EQ(fetches.load(), 3);
}

// A card's tile asks for its icon at three times its 46 px, and keeps the
// letter tile while the icon cannot be had: alpha's avatar address leads
// nowhere here, beta has no icon at all.
TEST_F(PluginsPageTest, TheIconTrayAsksAtThreeTimesItsSizeAndKeepsTheMonogram) {
  openPlugins();
  ASSERT_TRUE(until([&] { return cardOf("alpha") && cardOf("beta"); }));
  settle();
  const struct {
    const char* id;
    bool asks;
  } cases[] = {{"alpha", true}, {"beta", false}};
  for (const auto& c : cases) {
    QQuickItem* icon = item(cardOf(c.id), "icon");
    QQuickItem* monogram = item(cardOf(c.id), "monogram");
    ASSERT_NE(icon, nullptr) << c.id;
    ASSERT_NE(monogram, nullptr) << c.id;
    EXPECT_EQ(icon->isVisible(), c.asks) << c.id;
    EXPECT_EQ(icon->property("px").toInt(), 138) << c.id;
    EXPECT_TRUE(monogram->isVisible()) << c.id;
  }
}

TEST_F(PluginsPageTest, CardsShowTheirStateAndTheCommunityRemoveAsks) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("pluginCard") != nullptr; }));
  settle();
  Library* beta = lib("beta");
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(page().status(beta), 3);
  EXPECT_EQ(page().originWord(beta), "From this computer");
  EXPECT_EQ(page().originLink(beta), "");
  EXPECT_EQ(page().description(beta), "From this computer");
  Library* gamma = lib("gamma");
  EXPECT_EQ(page().originWord(gamma), "GitHub");
  EXPECT_EQ(page().originLabel(gamma), "Official Registry");
  Library* alpha = lib("alpha");
  EXPECT_EQ(page().originLabel(alpha), "owner/github-tools");
  EXPECT_EQ(page().description(alpha), "Music source plugin");
  // An icon from the owner's avatar when the manifest has none.
  EXPECT_EQ(page().iconAddress(alpha), "https://github.com/owner.png?size=120");
  EXPECT_EQ(page().iconAddress(beta), "");
  EXPECT_EQ(page().iconAddress(lib("local")), "");

  // Switched off: "Off", dimmed to 62 %.
  page().setEnabled(beta, false);
  EXPECT_EQ(page().status(beta), 0);
  QQuickItem* betaCard = nullptr;
  ASSERT_TRUE(until([&] {
    for (QQuickItem* c : all("pluginCard")) {
      if (c->property("library").value<Library*>() == beta) betaCard = c;
    }
    return betaCard && std::abs(betaCard->opacity() - 0.62) < 1e-6;
  }));
  settle();
  shoot(win, "plugins", "installed-light");
  page().setEnabled(beta, true);
  ASSERT_TRUE(until([&] { return betaCard->opacity() == 1; }));

  // The only enabled source cannot be switched off.
  for (const char* id : {"alpha", "beta", "gamma"}) page().setEnabled(lib(id), false);
  Library* local = lib("local");
  EXPECT_FALSE(page().canSwitch(local));
  page().setEnabled(local, false);
  EXPECT_TRUE(page().enabled(local));
  // "Add Folder…" hides while the local library is off.
  page().setEnabled(alpha, true);
  page().setEnabled(local, false);
  ASSERT_TRUE(until([&] { return find("add-folder") && !find("add-folder")->isVisible(); }));
  page().setEnabled(local, true);
  ASSERT_TRUE(until([&] { return find("add-folder")->isVisible(); }));

  // The community Remove asks first.
  answer(registry({entry("beta", "<b>x</b>", "global", "Plain <i>text</i>")}));
  page().chooseTab(true);
  ASSERT_TRUE(until([&] { return find("listingCard") != nullptr; }));
  settle();
  QQuickItem* title = item(find("listingCard"), "title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), QString("<b>x</b>"));
  EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
  std::string asked;
  std::function<void()> remove;
  auto realConfirm = confirmRemove;
  confirmRemove = [&](App&, const std::string& name, std::function<void()> r) {
    asked = name;
    remove = std::move(r);
  };
  app->pluginInstaller()->engine().trash = [](const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    return Error{};
  };
  page().removeEntry("beta");
  EXPECT_EQ(asked, "Plug-in beta");
  EXPECT_NE(lib("beta"), nullptr);
  ASSERT_TRUE(remove);
  remove();
  EXPECT_EQ(page().entryCaption("beta"), "Removing…");
  ASSERT_TRUE(until([&] { return page().entryCaption("beta") == "Install"; }));
  confirmRemove = realConfirm;
}

// A card asks its plug-in for the account once, and only while enabled:
// the script counts the calls in the name it answers.
TEST_F(PluginsPageTest, AnEnabledCardLoadsItsAccountOnceADisabledOneNever) {
  plugin("acct", "acct",
         "let asked = 0;\n"
         "export function account() { asked += 1; return { id: 'ann', name: 'Ann ' + asked }; }\n"
         "export function signIn() { return null; }\n");
  launch();
  Library* acct = lib("acct");
  ASSERT_NE(acct, nullptr);
  // Whatever the start asked, the count below starts from the card.
  ASSERT_TRUE(until([&] { return !acct->accountBusy; }));
  acct->account.reset();
  acct->accountAsked = false;
  page().setEnabled(acct, false);
  openPlugins();
  QQuickItem* card = nullptr;
  ASSERT_TRUE(until([&] { return (card = cardOf("acct")) != nullptr; }));
  settle();
  EXPECT_FALSE(acct->accountAsked);
  EXPECT_FALSE(acct->account.has_value());
  EXPECT_EQ(page().status(acct), 0);

  page().setEnabled(acct, true);
  ASSERT_TRUE(until([&] { return page().status(acct) == 1; }));
  EXPECT_EQ(page().accountName(acct), "Ann 1");
  // Filtering and coming back builds the card again: no second call.
  page().setInstalledQuery("zzz");
  ASSERT_TRUE(until([&] { return cardOf("acct") == nullptr; }));
  page().setInstalledQuery("");
  ASSERT_TRUE(until([&] { return cardOf("acct") != nullptr; }));
  settle();
  EXPECT_FALSE(acct->accountBusy);
  EXPECT_EQ(page().accountName(acct), "Ann 1");
  QQuickItem* account = item(cardOf("acct"), "account");
  ASSERT_NE(account, nullptr);
  EXPECT_TRUE(account->isVisible());
  EXPECT_EQ(account->property("who").toString(), "Ann 1");
}

// The word each card shows for its plug-in's state, read off the card.
TEST_F(PluginsPageTest, EachCardSaysItsStatusWord) {
  plugin("stplain", "stplain");
  plugin("stin", "stin",
         "export function account() { return { id: 'ann', name: 'Ann' }; }\n"
         "export function signIn() { return null; }\n");
  // Asked, and no one is signed in.
  plugin("stout", "stout",
         "export function account() { return null; }\n"
         "export function signIn() { return null; }\n");
  // Can sign in but cannot tell who is: signed out until it says otherwise.
  plugin("stnone", "stnone", "export function signIn() { return null; }\n");
  plugin("stoff", "stoff", "export function signIn() { return null; }\n");
  launch();
  page().setEnabled(lib("stoff"), false);
  openPlugins();
  const std::pair<const char*, const char*> cases[] = {
      {"stplain", "Installed"}, {"stin", "Signed In"}, {"stout", "Signed Out"},
      {"stnone", "Signed Out"}, {"stoff", "Off"}};
  for (const auto& [id, want] : cases) {
    page().setInstalledQuery(id);
    QString shown;
    EXPECT_TRUE(until([&, id = id, want = want] {
      QQuickItem* card = cardOf(id);
      QQuickItem* word = card ? item(card, "statusWord") : nullptr;
      shown = word && word->isVisible() ? word->property("text").toString() : QString();
      return shown == want;
    }, 5000)) << id << " shows " << shown.toStdString();
  }
}

// The card's round remove control shows while the card is hovered, except
// for a plug-in being updated and for the only source left.
TEST_F(PluginsPageTest, TheHoverRemoveControlHidesWhileUpdatingAndForTheOnlySource) {
  openPlugins();
  ASSERT_TRUE(until([&] { return cardOf("alpha") && cardOf("beta"); }));
  settle();
  auto control = [&](const char* id) { return cardOf(id) ? item(cardOf(id), "hover-remove") : nullptr; };
  // Whether the card's control settles shown (or hidden) under the pointer.
  // The pointer is put back onto the card whenever the card is not hovered:
  // the grid may still be placing it, and windows of tests beside this one
  // on the same screen take the hover away.
  auto settles = [&](const char* id, bool shown) {
    return until([&] {
      QQuickItem* card = cardOf(id);
      QQuickItem* c = control(id);
      if (!card || !c) return false;
      if (!card->property("hovered").toBool()) {
        QTest::mouseMove(win, QPoint(2, win->height() - 2));
        QTest::mouseMove(win, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        return false;
      }
      return c->property("shown").toBool() == shown && c->isEnabled() == shown && c->opacity() == (shown ? 1.0 : 0.0);
    }, 5000);
  };

  // A plug-in's update held at its download.
  std::promise<void> release;
  std::shared_future<void> held = release.get_future().share();
  app->pluginInstaller()->engine().fetch = [held](const std::string&,
                                                  const std::filesystem::path&) -> Result<plugin::Pending> {
    held.wait();
    return Error::New("offline");
  };
  app->pluginInstaller()->updatePlugin(lib("alpha"));
  ASSERT_TRUE(app->pluginInstaller()->changing("alpha"));

  struct {
    const char* id;
    bool shows;
  } const cases[] = {{"beta", true}, {"alpha", false}};
  for (const auto& c : cases) EXPECT_TRUE(settles(c.id, c.shows)) << c.id;
  // The update over, the control comes back.
  release.set_value();
  ASSERT_TRUE(until([&] { return !app->pluginInstaller()->changing("alpha"); }));
  EXPECT_TRUE(settles("alpha", true));

  // Every other source gone: the last one keeps its control hidden.
  for (const char* id : {"local", "alpha", "gamma"}) app->sources()->remove(lib(id), nullptr);
  ASSERT_EQ(app->sources()->allLibs().size(), 1u);
  ASSERT_TRUE(until([&] { return installedIds() == std::vector<std::string>{"beta"}; }));
  EXPECT_TRUE(settles("beta", false));
}

TEST_F(PluginsPageTest, AnInstalledCardGlowsOnceAndATabSwitchEndsIt) {
  answer(sample());
  openPlugins();
  page().chooseTab(true);
  ASSERT_TRUE(until([&] { return page().hasIndex(); }));
  // From the Community tab, as after an install confirmed in the dialog.
  app->pluginInstaller()->showInstalled("gamma");
  EXPECT_EQ(app->router().shown().id, "");
  EXPECT_EQ(page().marked(), "gamma");
  ASSERT_TRUE(until([&] { return cardOf("gamma") != nullptr; }));
  QQuickItem* ring = item(cardOf("gamma"), "ring");
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(until([&] { return ring->isVisible() && ring->opacity() > 0; }));
  // The reveal scroll ran once.
  ASSERT_TRUE(until([&] { return !app->pluginInstaller()->reveal(); }));
  QTest::qWait(300);
  shoot(win, "plugins", "installed-glow-light");
  page().chooseTab(true);
  EXPECT_TRUE(page().marked().isEmpty());
}

TEST_F(PluginsPageTest, Shots) {
  const struct {
    const char* language;
    const char* appearance;
    const char* suffix;
  } scenes[] = {{"en", "light", "light"}, {"en", "dark", "dark"}, {"zh-CN", "light", "zh"}};
  for (const auto& sc : scenes) {
    if (app->settings().language != sc.language) {
      app->settingsWindow()->setLanguage(sc.language);
      launch();
    }
    app->editSettings().appearance = sc.appearance;
    app->changed();
    openPlugins();
    ASSERT_TRUE(until([&] { return find("pluginCard") != nullptr; }));
    settle();
    shoot(win, "plugins", std::string("page-installed-") + sc.suffix);
    answer(sample());
    page().chooseTab(true);
    ASSERT_TRUE(until([&] { return find("listingCard") != nullptr; }));
    settle();
    shoot(win, "plugins", std::string("page-community-") + sc.suffix);
    page().chooseTab(false);
  }
}

}  // namespace
}  // namespace vozo::app::testing

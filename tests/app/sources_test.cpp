#include <QSignalSpy>

#include "app_fixture.h"
#include "app/core/plugin_facts.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "music/source.h"

namespace vozo::app::testing {

// A source with a name and the capabilities it is given.
class namedSource : public music::BasicSource {
 public:
  namedSource(std::string id, std::string name, std::set<std::string> caps)
      : id_(std::move(id)), name_(std::move(name)), caps_(std::move(caps)) {}
  music::Info Info() override {
    music::Info i;
    i.ID = id_;
    i.Name = name_;
    return i;
  }
  bool Can(std::string_view c) override { return caps_.count(std::string(c)) > 0; }

 private:
  std::string id_, name_;
  std::set<std::string> caps_;
};

TEST_F(AppFixture, FailuresEndInAPromptThePluginsPageOrAMessage) {
  captureLog();
  start();
  auto* lib = new Library(std::make_shared<namedSource>("tunes", "Tunes", std::set<std::string>{"signIn"}), app.get());
  QSignalSpy prompts(app->sources(), &Sources::signInRequested);
  const Error network = Error::New("dial tcp: connection refused");

  struct failCase {
    const char* name;
    Error err;
    bool action;
    std::string message;  // what the caller passes, already translated
    std::string shown;    // the page text, or the toast of an action
    int prompts;          // sign-in dialogs asked for so far
    bool opensPlugins;    // the plug-ins page is shown after it
  };
  const std::string home = "Couldn't load the home page", search = "Couldn't search", like = "Couldn't like this song";
  const std::vector<failCase> cases = {
      {"a page needs sign-in", music::ErrSignIn, false, home, "Sign in to Tunes to see this", 1, false},
      {"the same page again", Error::Wrap("home: sign in first", music::ErrSignIn), false, home,
       "Sign in to Tunes to see this", 1, false},
      {"and a third time", music::ErrSignIn, false, home, "Sign in to Tunes to see this", 1, false},
      {"an action needs sign-in", music::ErrSignIn, true, like, "", 2, false},
      {"and again", music::ErrSignIn, true, like, "", 3, false},
      {"setup without a reason", music::ErrSetup, false, home, "Tunes needs setting up first", 3, true},
      {"setup with a reason, asked already", music::Fail(music::ErrSetup, "Enter your API key"), false, home,
       "Enter your API key", 3, false},
      {"not supported", music::ErrUnsupported, false, search, search, 3, false},
      {"a network error on a page", network, false, search, search + ": dial tcp: connection refused", 3, false},
      {"a network error on an action", network, true, like, like, 3, false},
  };
  for (const failCase& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell()->setToast("");
    route start;
    start.src = "local";
    app->router().open(start);
    if (c.action) {
      app->sources()->actionFailed(lib, c.err, c.message);
      EXPECT_EQ(app->shell()->toast(), c.shown);
    } else {
      EXPECT_EQ(app->sources()->problem(lib, c.err, c.message), c.shown);
    }
    EXPECT_EQ(prompts.count(), c.prompts);
    EXPECT_EQ(app->router().shown().page == Page::Plugins, c.opensPlugins);
  }
  EXPECT_TRUE(lib->needsSignIn);
  EXPECT_TRUE(lib->needsSetup);
  EXPECT_EQ(lib->setupReason, "Enter your API key");
  // Every failure wrote its line, the error's text included.
  EXPECT_NE(log().find("source tunes: Couldn't like this song: dial tcp: connection refused"), std::string::npos);

  // An action failing for setup shows the plug-ins page every time.
  route back;
  back.src = "local";
  app->router().open(back);
  app->sources()->actionFailed(lib, music::Fail(music::ErrSetup, "Pick a region"), "Couldn't like this song");
  EXPECT_EQ(app->router().shown().page, Page::Plugins);
  EXPECT_EQ(lib->setupReason, "Pick a region");
  // A source that cannot sign in says so instead.
  auto* plain = new Library(std::make_shared<namedSource>("plain", "Plain", std::set<std::string>{}), app.get());
  app->sources()->actionFailed(plain, music::ErrSignIn, "Couldn't like this song");
  EXPECT_EQ(app->shell()->toast(), "Plain isn't available right now");
}

TEST_F(AppFixture, DisablingTheCurrentSourceOnThePluginsPageKeepsThatPage) {
  plugin("one", "one");
  plugin("two", "two");
  write(data / "settings.json", R"({"source":"two"})");
  start();
  ASSERT_EQ(app->sources()->current()->id, "two");
  route plugins;
  plugins.page = Page::Plugins;
  app->router().open(plugins);
  const auto history = app->router().history();
  app->sources()->setPluginEnabled(app->sources()->libOf("two"), false);
  EXPECT_EQ(app->router().shown().page, Page::Plugins);
  EXPECT_EQ(app->router().shown().src, "local");
  EXPECT_EQ(app->sources()->current()->id, "local");
  EXPECT_EQ(app->router().history(), history);
  ASSERT_TRUE(app->router().scrolled().has_value());
  EXPECT_EQ(*app->router().scrolled(), app->router().shown());
  EXPECT_NE(read(data / "settings.json").find("\"disabledPlugins\": [\n    \"two\"\n  ]"), std::string::npos);

  // Elsewhere, disabling the current source opens the first one's home.
  app->sources()->setPluginEnabled(app->sources()->libOf("one"), true);
  route onePage;
  onePage.src = "one";
  app->router().open(onePage);
  ASSERT_EQ(app->sources()->current()->id, "one");
  app->sources()->setPluginEnabled(app->sources()->libOf("one"), false);
  EXPECT_EQ(app->router().shown().page, Page::Home);
  EXPECT_EQ(app->router().shown().src, "local");
  // A disabled source's tracks play from nowhere and belong to the current library.
  music::Track t;
  t.Source = "one";
  EXPECT_EQ(app->sources()->trackLib(t), app->sources()->current());
  EXPECT_EQ(app->sources()->byID("one"), nullptr);
}

// A card's facts follow the source they show, and tell only when one of
// their own values moved: a change elsewhere leaves the card's bindings be.
TEST_F(AppFixture, PluginFactsTellOnlyWhenTheirSourceMoved) {
  plugin("one", "one");
  plugin("two", "two");
  start();
  Library* one = app->sources()->libOf("one");
  ASSERT_TRUE(one);
  PluginFacts facts;
  facts.setLibrary(one);
  EXPECT_TRUE(facts.enabled());
  EXPECT_TRUE(facts.canSwitch());
  QSignalSpy changed(&facts, &PluginFacts::changed);

  app->sources()->setPluginEnabled(app->sources()->libOf("two"), false);
  // The last enabled plug-in besides the local library still switches.
  EXPECT_TRUE(facts.enabled());
  const int afterOther = static_cast<int>(changed.count());
  app->settingsWindow()->setLanguage("en");
  EXPECT_EQ(changed.count(), afterOther);

  app->sources()->setPluginEnabled(one, false);
  EXPECT_FALSE(facts.enabled());
  EXPECT_EQ(changed.count(), afterOther + 1);
  facts.setLibrary(nullptr);
  EXPECT_FALSE(facts.canSwitch());
}

}  // namespace vozo::app::testing

/*
 * Runs the plug-in detail dialog in a real window over plug-ins whose files are written to disk
 * before the app starts. A test opens the dialog by a click or a direct call, waits until its
 * panel stands still, finds items by object name in the body loaded at that moment, and compares
 * them with the state held by the sources, settings and router. Files must be written before the
 * launch, and a body must have settled before its items are measured or clicked. Where a step
 * would leave the program, such as opening a link or trashing a folder, a replaceable function is
 * swapped for a stub.
 */
#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/plugin_detail.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/core/source_settings.h"
#include "app_fixture.h"
#include "local/local.h"
#include "plugin/plugin.h"
#include "fake_github.h"
#include "quick_view.h"

#include <functional>

namespace vozo::app::testing {
namespace {

// A manifest with the given extra fields after id and name.
std::string manifest(const std::string& id, const std::string& name, const std::string& extra = "") {
  // The extra text is raw JSON members without a leading comma; the comma is added only when there
  // is some. For beta this gives {"id":"beta","name":"Beta","version":"v1.4"}. Nothing is escaped,
  // so an id or name must hold no quote or backslash.
  return R"({"id":")" + id + R"(","name":")" + name + R"(")" + (extra.empty() ? "" : "," + extra) + "}";
}

// Holds the window helpers and four plug-ins that differ in origin, version and features. Pointers
// to libraries and items belong to the running app, so a test that calls launch() has to look them
// up again afterwards.
class PluginDetailTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // alpha from GitHub at 1.4.0; beta from this computer at v1.4; gamma
    // from the official registry at V1; rich offers features, asks for
    // permissions and declares a setting of each kind, with no version.
    add("alpha", manifest("alpha", "Alpha", R"("version":"1.4.0")"));
    // The origin comes from this file beside the manifest: a repo makes it GitHub, a registry
    // makes it the official one, and no file at all, as for beta and rich, reads as "From this
    // computer".
    write(data / "plugins" / "alpha" / ".origin.json", R"({"repo":"owner/alpha-tools","version":"1.4.0"})");
    add("beta", manifest("beta", "Beta", R"("version":"v1.4")"));
    // The manifest says V1 while the origin file below says 1.0.0, so the version row shows which
    // of the two is used: the manifest's.
    add("gamma", manifest("gamma", "Gamma", R"("version":"V1")"));
    write(data / "plugins" / "gamma" / ".origin.json",
          std::string(R"({"registry":")") + std::string(plugin::kOfficialRegistry) + R"(","version":"1.0.0"})");
    // The markup in label and help must come out as plain letters, and the file: link must not
    // open; docs carries an https link as the counterpart that does.
    std::string settings = R"({"key":"server","label":"<b>Server</b>","help":"<i>Where</i> it lives","link":"file:///etc/passwd"},)"
                           R"({"key":"docs","label":"Docs","link":"https://example.org/docs"},)"
                           R"({"key":"quality","label":"Quality","type":"select","options":[{"value":"low","label":"Low"},{"value":"high","label":"High"}]},)"
                           R"({"key":"loud","label":"Loud","type":"boolean"},)"
                           R"({"key":"token","label":"Token","type":"password"})";
    // Seven more text fields make the body longer. Each begins with a comma because it is appended
    // to a list that already has entries.
    for (int i = 0; i < 7; ++i) settings += R"(,{"key":"extra)" + std::to_string(i) + R"(","label":"Extra )" + std::to_string(i) + R"("})";
    // The permissions mix a named host with "*", which turns the sentence into "any website". The
    // features come from the functions the script exports: here search, stream and comments.
    add("rich", manifest("rich", "<b>Rich</b>",
                         R"("permissions":{"network":["a.example","*"],"process":["*"]},"settings":[)" + settings + "]"),
        "export function search() {}\nexport function stream() {}\nexport function comments() {}\n");
    launch();
  }
  // Only writes the two files; the running app learns of them at the next launch(). The default
  // script exports nothing that counts as a feature.
  void add(const std::string& name, const std::string& json, const std::string& script = "export const x = 1;") {
    write(data / "plugins" / name / "plugin.json", json);
    write(data / "plugins" / name / "index.js", script);
  }
  // The old app goes before the new one starts, so two never work on the same data folder. The
  // fixed size keeps layout and pictures alike from run to run.
  void launch() {
    app.reset();
    startWindowed();
    ASSERT_TRUE(activate(win));
    win->resize(1180, 780);
  }
  PluginDetail& detail() { return *app->pluginDetail(); }
  // Searches the current list at each call and gives nullptr for an unknown id, so its result is
  // right even after a new launch.
  Library* lib(const std::string& id) {
    for (Library* l : app->sources()->allLibs()) {
      if (l->id == id) return l;
    }
    return nullptr;
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* panel() { return find("plugin-detail"); }
  QQuickItem* body() { return find("detailBody"); }
  // The named item inside the dialog's body as loaded now.
  QQuickItem* in(const char* name) {
    // The body sits in a loader whose item is replaced when the dialog goes from an installed
    // plug-in to a registry entry. It is therefore read afresh at each call, and the root's own
    // name is tried before its children's.
    QQuickItem* b = body();
    auto* root = b ? b->property("item").value<QQuickItem*>() : nullptr;
    if (root && root->objectName() == name) return root;
    return item(root, name);
  }
  // The shown control of a setting: each kind's control is named "value".
  QQuickItem* control(const char* setting) { return shownControl(in(setting)); }
  QString textOf(QQuickItem* at) { return at ? at->property("text").toString() : QString("<none>"); }
  QString factOf(const char* fact) { return textOf(item(in(fact), "factValue")); }
  // False both for an item that is missing and for one that is hidden, itself or through a parent.
  // Tests that need an item not to exist compare in() with nullptr instead.
  bool shows(const char* name) {
    QQuickItem* it = in(name);
    return it && it->isVisible();
  }
  void openPlugins() {
    route r;
    r.page = Page::Plugins;
    app->router().open(r);
  }
  // Opens lib's detail and waits for its panel to stand still.
  void openOn(Library* l) {
    detail().openPluginDetail(l);
    settle();
  }
  void settle() {
    // The panel fades in; an opacity within 0.001 of 1 means the fade is over, so positions read
    // from here on are the final ones.
    ASSERT_TRUE(until([&] { return panel() && panel()->isVisible() && std::abs(panel()->opacity() - 1) < 1e-3; }));
    // A source's settings come a few frames after its body.
    ASSERT_TRUE(until([&] {
      QQuickItem* b = body();
      auto* root = b ? b->property("item").value<QQuickItem*>() : nullptr;
      if (!root) return false;
      // A body without this property gives an invalid QVariant and counts as ready at once; one
      // that has it is ready when it turns true.
      const QVariant made = root->property("settingsMade");
      return !made.isValid() || made.toBool();
    }));
    QTest::qWait(100);
  }
  // Sends a real mouse click to the item's centre in the window. Whatever lies on top there
  // receives it, so an item further down a column must be scrolled into view first.
  void click(QQuickItem* at) {
    ASSERT_NE(at, nullptr);
    const QPointF c = at->mapToScene(QPointF(at->width() / 2, at->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, {}, c.toPoint());
  }
  // Scrolls the right column until target is near its top.
  void scrollTo(const char* column, QQuickItem* target) {
    auto* flick = in(column);
    ASSERT_NE(flick, nullptr);
    auto* inner = flick->property("contentItem").value<QQuickItem*>();
    // Measured against the scrolled content, so the result does not depend on the present
    // position; the 60 leaves some room above the target.
    const double y = target->mapToItem(inner, QPointF(0, 0)).y() - 60;
    const double most = flick->property("contentHeight").toDouble() - flick->height();
    // With content 1000 high in a view of 400, the most is 600: a target at 700 asks for 640 and
    // gets 600, one at 30 asks for -30 and gets 0. The inner max keeps the upper bound from
    // falling below zero when the content is shorter than the view.
    flick->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, most)));
    QTest::qWait(150);
  }
  // The open state drops at once but the panel stays visible while it goes, so both are waited for
  // before the next step.
  bool closed() { return until([&] { return !detail().open() && (!panel() || !panel()->isVisible()); }); }
};

TEST_F(PluginDetailTest, OpensFromACardClosesByEscapeOrBackdropAndKeepsItsSize) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("pluginCard") != nullptr; }));
  QTest::qWait(300);
  // The card's head opens the detail of its source.
  QQuickItem* card = nullptr;
  ASSERT_TRUE(until([&] {
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      // Cards share one object name, so the right one is told by the library it holds. The walk is
      // repeated until the card has been made.
      if (at->objectName() == "pluginCard" && at->property("library").value<Library*>() == lib("beta")) card = at;
      for (QQuickItem* c : at->childItems()) walk(c);
    };
    walk(win->contentItem());
    return card != nullptr;
  }));
  click(item(card, "open-head"));
  settle();
  EXPECT_EQ(detail().keyLib(), "beta");
  EXPECT_TRUE(app->shell()->hasOverlayOpen());

  // A click inside the panel keeps it; Escape closes it.
  QTest::mouseClick(win, Qt::LeftButton, {}, panel()->mapToScene(QPointF(300, 200)).toPoint());
  // Nothing should happen here, so there is no condition to wait for; the pause gives an unwanted
  // close time to show.
  QTest::qWait(100);
  EXPECT_TRUE(detail().open());
  // Escape is a window shortcut: the window must be the active one, which
  // another test program's window on the shared display may have taken.
  ASSERT_TRUE(activate(win));
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_TRUE(closed());
  EXPECT_FALSE(app->shell()->hasOverlayOpen());

  // A press on the backdrop closes it too.
  openOn(lib("beta"));
  QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(closed());

  // At the smallest window the panel is 680 wide and at most 88 % high; a
  // short body still gets 400.
  win->resize(880, 580);
  // The window system applies a new size later, and the panel's limits follow the real window
  // size.
  ASSERT_TRUE(until([&] { return win->width() == 880 && win->height() == 580; }));
  openOn(lib("rich"));
  EXPECT_EQ(panel()->width(), 680);
  // 88 % of 580 is 510.4, hence the tolerance of one pixel. The long body of rich reaches this
  // limit, while beta's short one stops at the lower bound of 400.
  EXPECT_NEAR(panel()->height(), 510, 1);
  openOn(lib("beta"));
  EXPECT_EQ(panel()->width(), 680);
  EXPECT_EQ(panel()->height(), 400);
}

TEST_F(PluginDetailTest, InstalledDetailsByOrigin) {
  const struct {
    const char* id;
    const char* word;
    // A "v" is put in front unless the version already starts with a small one: 1.4.0 becomes
    // v1.4.0, v1.4 stays, and V1 becomes vV1.
    const char* version;  // "" for no row
    // An update check is offered only for the GitHub install, and the built-in library can be
    // neither removed nor shown in its folder.
    bool check, folder, remove, account;
    const char* link;
  } cases[] = {
      {"local", "Built-in", "Built-in", false, false, false, false, ""},
      {"alpha", "GitHub", "v1.4.0", true, true, true, false, "owner/alpha-tools"},
      {"beta", "From this computer", "v1.4", false, true, true, false, ""},
      {"gamma", "Official Registry", "vV1", false, true, true, false, "Official Registry"},
      {"rich", "From this computer", "", false, true, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    openOn(lib(c.id));
    EXPECT_EQ(textOf(item(in("originWord"), "chipText")), c.word);
    EXPECT_EQ(shows("versionFact"), std::string(c.version) != "");
    if (*c.version) {
      EXPECT_EQ(factOf("versionFact"), c.version);
    }
    EXPECT_EQ(shows("detail-check-update"), c.check);
    EXPECT_EQ(shows("detail-show-folder"), c.folder);
    EXPECT_EQ(shows("detail-remove"), c.remove);
    EXPECT_EQ(shows("accountFact"), c.account);
    EXPECT_EQ(shows("detail-add-folder"), std::string(c.id) == "local");
    // Not shown for the local library either, as no music folder has been added yet.
    EXPECT_FALSE(shows("detail-rescan"));
    EXPECT_EQ(textOf(in("pluginId")), c.id);
    EXPECT_EQ(shows("originLink"), std::string(c.link) != "");
    if (*c.link) {
      EXPECT_EQ(textOf(in("originLinkText")), c.link);
    }
    EXPECT_EQ(shows("localIntro"), std::string(c.id) == "local");
    EXPECT_EQ(shows("permissionsSection"), std::string(c.id) == "rich");
    EXPECT_EQ(shows("settingsSection"), std::string(c.id) == "rich");
    // Which source is in use is settled at start, so the expected word is worked out rather than
    // written in the table.
    EXPECT_EQ(factOf("statusFact"), app->sources()->current() == lib(c.id) ? "In Use" : "Installed");
    detail().closePluginDetail();
    ASSERT_TRUE(closed());
  }
}

TEST_F(PluginDetailTest, EnableUseRemoveAndSwap) {
  Library* beta = lib("beta");
  app->pluginPage()->setEnabled(beta, false);
  openOn(beta);
  EXPECT_EQ(factOf("statusFact"), "Disabled");
  EXPECT_EQ(in("detail-primary")->property("label").toString(), "Enable");
  // Kept to show that enabling updates the loaded body in place; a reload would give another item.
  QQuickItem* before = in("installedDetail");
  click(in("detail-primary"));
  ASSERT_TRUE(until([&] { return factOf("statusFact") == "Installed"; }));
  EXPECT_TRUE(detail().open());
  EXPECT_EQ(in("installedDetail"), before);  // the same body
  EXPECT_EQ(in("detail-primary")->property("label").toString(), "Use Source");
  click(in("detail-primary"));
  // Unlike Enable, using the source ends the dialog: beta becomes the current source and the
  // router goes to Home.
  ASSERT_TRUE(closed());
  EXPECT_EQ(app->sources()->current(), beta);
  EXPECT_EQ(app->router().shown().page, Page::Home);
  openOn(beta);
  EXPECT_EQ(factOf("statusFact"), "In Use");
  EXPECT_EQ(in("detail-primary")->property("label").toString(), "Open Source");

  // An entry opened over a library swaps the body without closing.
  plugin::RegistryEntry e;
  e.ID = "fm";
  e.Name = "<b>x</b>";
  e.Version = "2.0.0";
  // A category the app does not know falls back to the label "All Categories".
  e.Category = "unknown";
  e.Description = "Talk <i>radio</i>";
  // The empty process list gives no programs row, just as the unset licence gives no licence row.
  // The "*" is shown as it stands here, not as the sentence used for an installed plug-in.
  e.Permissions = plugin::Permissions{{"*"}, {}};
  detail().openListingDetail(e);
  ASSERT_TRUE(until([&] { return in("communityDetail") != nullptr; }));
  EXPECT_TRUE(detail().open());
  EXPECT_EQ(textOf(in("detailName")), "<b>x</b>");
  EXPECT_EQ(in("detailName")->property("textFormat").toInt(), int(Qt::PlainText));
  EXPECT_EQ(textOf(in("category")), "All Categories");
  EXPECT_FALSE(shows("minVersionFact"));
  EXPECT_EQ(textOf(item(in("fact:network"), "factValue")), "*");
  EXPECT_EQ(in("fact:license"), nullptr);
  EXPECT_EQ(in("fact:programs"), nullptr);
  EXPECT_EQ(textOf(item(in("fact:id"), "factValue")), "fm");

  // Removing the shown plug-in closes the dialog, its panel already empty.
  Library* gamma = lib("gamma");
  openOn(gamma);
  std::function<void()> remove;
  auto realConfirm = confirmRemove;
  // Keeps the removal instead of asking, so the test can run it when it chooses. The stub refers
  // to a local variable and must be replaced again before the test ends.
  confirmRemove = [&](App&, const std::string&, std::function<void()> r) { remove = std::move(r); };
  // Deletes the folder outright so that the desktop's trash is not touched; an empty Error reports
  // success.
  app->pluginInstaller()->engine().trash = [](const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    return Error{};
  };
  click(in("detail-remove"));
  ASSERT_TRUE(remove);
  remove();
  // Checked without waiting: the removal itself must close the dialog and drop the body, since its
  // library is gone while the panel still fades.
  EXPECT_FALSE(detail().open());
  EXPECT_EQ(detail().keyLib(), "");
  EXPECT_EQ(body()->property("status").toInt(), 0);  // Loader.Null: nothing shown while it closes
  ASSERT_TRUE(closed());
  confirmRemove = realConfirm;
}

TEST_F(PluginDetailTest, FeaturesPermissionsAndPlainText) {
  Library* rich = lib("rich");
  openOn(rich);
  std::vector<QString> labels;
  // home is not exported by rich, so it has no cell and is passed over; the other three give the
  // labels below in this order.
  for (const char* cap : {"search", "stream", "home", "comments"}) {
    QQuickItem* cell = item(in("features"), cap);
    if (cell) labels.push_back(textOf(item(cell, "featureLabel")));
  }
  EXPECT_EQ(labels, (std::vector<QString>{"Search", "Playback", "Comments"}));
  // The third cell starts the second row.
  EXPECT_GT(item(in("features"), "comments")->y(), item(in("features"), "search")->y());
  EXPECT_EQ(textOf(in("networkText")), "Can reach any website");
  EXPECT_TRUE(textOf(in("programsText")).startsWith("This plugin wants to start programs"));
  EXPECT_EQ(textOf(in("detailName")), "<b>Rich</b>");

  // Allow, then stop: the framed warning and the plain line trade places.
  click(in("grant"));
  ASSERT_TRUE(until([&] { return textOf(in("programsText")) == "Allowed to start programs"; }));
  EXPECT_EQ(in("grant")->property("label").toString(), "Stop Allowing");
  // A border of width 0 means the warning's frame is gone once the grant is given.
  EXPECT_EQ(in("programs")->property("border").value<QObject*>()->property("width").toInt(), 0);
  click(in("grant"));
  ASSERT_TRUE(until([&] { return textOf(in("programsText")).startsWith("This plugin wants"); }));

  // Texts of the plug-in are shown as they stand; its links open only on
  // the web.
  QQuickItem* server = in("server");
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(textOf(item(server, "label")), "<b>Server</b>");
  EXPECT_EQ(item(server, "label")->property("textFormat").toInt(), int(Qt::PlainText));
  EXPECT_EQ(textOf(item(server, "help")), "<i>Where</i> it lives");
  EXPECT_EQ(textOf(item(server, "linkText")), "file:///etc/passwd");
  scrollTo("detail-scroll-rich", server);
  std::vector<QUrl> opened;
  // The stub records the addresses, so no browser starts and a refused link leaves the list empty.
  auto realOpen = openDesktopUrl;
  openDesktopUrl = [&](const QUrl& u) {
    opened.push_back(u);
    return true;
  };
  click(item(server, "link"));
  QTest::qWait(100);
  EXPECT_TRUE(opened.empty());
  // Called directly, as no setting here carries such a link; it covers a second scheme that must
  // be refused.
  detail().openLink("javascript:alert(1)");
  EXPECT_TRUE(opened.empty());
  QQuickItem* docs = in("docs");
  scrollTo("detail-scroll-rich", docs);
  // This click gets through to the stub, which shows that the empty list above came from the
  // refusal and not from a click that missed.
  click(item(docs, "link"));
  ASSERT_TRUE(until([&] { return !opened.empty(); }));
  EXPECT_EQ(opened.front(), QUrl("https://example.org/docs"));
  openDesktopUrl = realOpen;
}

TEST_F(PluginDetailTest, TheAccountFactAndItsAction) {
  // acct offers an account and a sign-in; signer only a sign-in.
  add("acct", manifest("acct", "Acct"), "export function signIn() {}\nexport function account() { return null; }\n");
  add("signer", manifest("signer", "Signer"), "export function signIn() {}\n");
  // The app was already started by the set-up, before these two plug-ins were on disk.
  launch();
  Library* acct = lib("acct");
  Library* signer = lib("signer");
  ASSERT_TRUE(acct && signer);
  // The app asks for accounts on its own; an answer arriving later could overwrite the states set
  // by hand below.
  ASSERT_TRUE(until([&] { return !acct->accountBusy; }));
  // The second member is the name shown. With an id alone the fact can only say "Signed In".
  const std::optional<music::Account> none, ann = music::Account{"u1", "<b>Ann</b>", "", ""},
                                              nameless = music::Account{"u2", "", "", ""};
  const struct {
    const char* what;
    Library* l;
    std::optional<music::Account> account;
    // For acct, Sign In is held back until the account has been asked for, so that a signed-in
    // user is not offered it. signer has no account to ask for and offers it at once, unless it is
    // disabled.
    bool asked, enabled;
    const char* fact;
    bool signIn;
  } cases[] = {
      {"not asked yet", acct, none, false, true, "Signed Out", false},
      {"asked, signed out", acct, none, true, true, "Signed Out", true},
      {"signed in by name", acct, ann, true, true, "<b>Ann</b>", false},
      {"signed in without a name", acct, nameless, true, true, "Signed In", false},
      {"sign-in only, signed out", signer, none, false, true, "Signed Out", true},
      {"sign-in only, signed in", signer, ann, false, true, "<b>Ann</b>", false},
      {"disabled, signed out", signer, none, true, false, "Signed Out", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.l->account = c.account;
    c.l->accountAsked = c.asked;
    app->pluginPage()->setEnabled(c.l, c.enabled);
    // The members are set directly, so the change has to be announced for the dialog to show it.
    c.l->bumpAccount();
    openOn(c.l);
    ASSERT_TRUE(shows("accountFact"));
    EXPECT_EQ(factOf("accountFact"), c.fact);
    EXPECT_EQ(item(in("accountFact"), "factValue")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(shows("detail-sign-in"), c.signIn);
    detail().closePluginDetail();
    ASSERT_TRUE(closed());
  }
  app->pluginPage()->setEnabled(signer, true);

  // The account follows while the dialog is open; Sign In closes it and asks.
  acct->account.reset();
  acct->accountAsked = false;
  acct->bumpAccount();
  openOn(acct);
  EXPECT_FALSE(shows("detail-sign-in"));
  acct->accountAsked = true;
  acct->bumpAccount();
  ASSERT_TRUE(until([&] { return shows("detail-sign-in"); }));
  // The spy must be listening before the click, or the request would be missed.
  QSignalSpy asked(app->sources(), &Sources::signInRequested);
  click(in("detail-sign-in"));
  ASSERT_TRUE(closed());
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.front().front().value<Library*>(), acct);
}

TEST_F(PluginDetailTest, TypedControlsInTheWindow) {
  Library* rich = lib("rich");
  openOn(rich);
  // An unset select shows the current-value entry first.
  QQuickItem* quality = control("quality");
  ASSERT_NE(quality, nullptr);
  // The brackets hold the stored value, which is empty here because the setting has never been
  // set.
  EXPECT_EQ(quality->property("currentText").toString(), "Current value []");
  ASSERT_NE(control("loud"), nullptr);
  // A switch is kept as soon as it is flipped and needs no buttons. A password waits for Save,
  // which stays disabled until something is typed.
  EXPECT_FALSE(item(in("loud"), "buttons")->isVisible());
  EXPECT_TRUE(item(in("token"), "buttons")->isVisible());
  EXPECT_FALSE(item(in("token"), "save")->isEnabled());

  // Typing into a plain field and pressing Enter keeps the value once.
  QQuickItem* server = control("server");
  ASSERT_NE(server, nullptr);
  // Keys reach only the active window, and another test program's window
  // on the shared display may take that mid-word: type the word again then.
  bool typed = false;
  for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
    ASSERT_TRUE(activate(win));
    // Clears what an interrupted attempt left, or the next one would be added to it.
    server->setProperty("text", QString());
    server->forceActiveFocus();
    ASSERT_TRUE(until([&] { return server->hasActiveFocus(); }));
    for (char c : std::string("media.lan")) QTest::keyClick(win, c);
    // The text must be whole and the window still active, because the Enter that follows needs the
    // keys as well. It is pressed once, after the loop.
    typed = server->property("text").toString() == "media.lan" && win->isActive();
  }
  ASSERT_TRUE(typed);
  QTest::keyClick(win, Qt::Key_Return);
  // The settings must hold the new value and have finished writing it before the source's own copy
  // is compared.
  ASSERT_TRUE(until([&] { return app->sources()->settings()->pendingSetting(rich, "server") == "media.lan" &&
                                 !app->sources()->settings()->saving(rich); }));
  EXPECT_EQ(rich->src->Setting("server"), "media.lan");
}

TEST_F(PluginDetailTest, LocalFoldersComeAndGo) {
  const fs::path one = root / "music-one", two = root / "music-two";
  fs::create_directories(one);
  fs::create_directories(two);
  // A returned Error is false when there was none, so this asserts success.
  ASSERT_FALSE(app->sources()->local()->AddFolders({one.string(), two.string()}));
  Library* local = lib("local");
  openOn(local);
  ASSERT_TRUE(until([&] { return shows("foldersSection") && shows("detail-rescan"); }));
  QQuickItem* row = in(("folder:" + one.string()).c_str());
  ASSERT_NE(row, nullptr);
  click(item(row, "remove"));
  ASSERT_TRUE(until([&] { return in(("folder:" + one.string()).c_str()) == nullptr; }));
  EXPECT_NE(in(("folder:" + two.string()).c_str()), nullptr);
  // The row is looked up again, since removing the first folder may have rebuilt the list.
  click(item(in(("folder:" + two.string()).c_str()), "remove"));
  // With the last folder gone there is nothing to list or scan, so the section and the button hide
  // while the dialog stays open.
  ASSERT_TRUE(until([&] { return !shows("foldersSection") && !shows("detail-rescan"); }));
  EXPECT_TRUE(detail().open());
}

TEST_F(PluginDetailTest, ThePageIsLeftOutOnlyWhileTheFrostHidesIt) {
  openPlugins();
  ASSERT_TRUE(until([&] { return find("pluginCard") != nullptr; }));
  QQuickItem* page = find("mainBox");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->opacity(), 1);
  openOn(lib("rich"));
  EXPECT_TRUE(until([&] { return page->opacity() == 0; }));
  // A new theme repaints the page, which shows again until its new colours
  // have been frosted.
  app->editSettings().appearance = app->settings().appearance == "dark" ? "light" : "dark";
  app->changed();
  // The page must be seen shown before it is seen hidden again; testing only for hidden would pass
  // on the state from before the change.
  EXPECT_TRUE(until([&] { return page->opacity() == 1; }, 300));
  EXPECT_TRUE(until([&] { return page->opacity() == 0; }));
  // Closing shows it before the scrim thins.
  detail().closePluginDetail();
  EXPECT_TRUE(until([&] { return page->opacity() == 1; }));
  ASSERT_TRUE(closed());
  EXPECT_EQ(page->opacity(), 1);
}

// Makes pictures of the local, installed and registry details in each scene; its assertions mostly
// guard the steps that lead to them.
TEST_F(PluginDetailTest, Shots) {
  const struct {
    const char* language;
    const char* appearance;
    const char* suffix;
  } scenes[] = {{"en", "light", "light"}, {"en", "dark", "dark"}, {"zh-CN", "light", "zh"}};
  const fs::path one = root / "Music";
  fs::create_directories(one);
  ASSERT_FALSE(app->sources()->local()->AddFolders({one.string()}));
  for (const auto& sc : scenes) {
    // A new language takes effect through a fresh start, so libraries are looked up by id after
    // this point in each scene.
    if (app->settings().language != sc.language) {
      app->settingsWindow()->setLanguage(sc.language);
      launch();
    }
    app->editSettings().appearance = sc.appearance;
    app->changed();
    openPlugins();
    QTest::qWait(300);
    openOn(lib("local"));
    shoot(win, "plugins", std::string("detail-local-") + sc.suffix);
    // A switch whose write failed shows Save and Discard.
    fs::create_directories(data / "plugin-data" / "rich" / "settings.json");
    // The name of the settings file is taken by a folder, so the write fails. saving() still
    // returns to false, and the unsaved value brings up the buttons.
    app->sources()->settings()->flip(lib("rich"), "loud", true);
    ASSERT_TRUE(until([&] { return !app->sources()->settings()->saving(lib("rich")); }));
    openOn(lib("rich"));
    QQuickItem* loud = in("loud");
    ASSERT_NE(loud, nullptr);
    ASSERT_TRUE(until([&] { return item(loud, "buttons")->isVisible(); }));
    shoot(win, "plugins", std::string("detail-plugin-") + sc.suffix);
    scrollTo("detail-scroll-rich", loud);
    shoot(win, "plugins", std::string("detail-plugin-settings-") + sc.suffix);
    plugin::RegistryEntry e;
    e.ID = "fm";
    e.Name = "Night FM";
    e.Version = "2.0.0";
    // Minimum version, licence and a known category are filled in here so that the picture
    // includes their rows.
    e.MinAppVersion = "0.1.8";
    e.License = "MIT";
    e.Category = "podcast";
    e.Description = "Talk radio all night, from stations around the world.";
    e.Permissions = plugin::Permissions{{"radio.example", "cdn.example"}, {}};
    detail().openListingDetail(e);
    settle();
    shoot(win, "plugins", std::string("detail-registry-") + sc.suffix);
    detail().closePluginDetail();
    ASSERT_TRUE(closed());
  }
}

}  // namespace
}  // namespace vozo::app::testing

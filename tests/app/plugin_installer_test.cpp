/*
 * Runs the plug-in installer end to end against a loopback HTTPS server that answers for two test
 * hosts, api.github.test and objects.github.test. A test scripts the server's replies, calls the
 * installer as the dialog or a deep link would, and waits with until() because fetching and
 * installing finish later. Results are read from the dialog state (kind, err, pending), the
 * per-plug-in state (changing, updateErr), the source lists and the files on disk. The App must
 * exist before the installer is used, so the fixture tests call start() first, except the daily
 * check, which builds its own App. The permission comparison is tested alone, without an app.
 */
#include <QSignalSpy>

#include <atomic>
#include <cstdlib>
#include <future>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/deep_link.h"
#include "app/core/library.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app_fixture.h"
#include "fake_github.h"
#include "music/files.h"
#include "music/hash.h"
#include "plugin/github.h"
#include "plugin/plugin.h"
#include "plugin/registry.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::app::testing {
namespace {

using testkit::LoopbackServer;
using testkit::MakeZip;
using testkit::ZipEntry;
using namespace std::chrono_literals;

// A test plug-in: its manifest's id, version and permissions, and whether
// its script exports "signIn".
struct fakePlugin {
  std::string id = "x";
  std::string version = "1.0.0";
  // network and process hold raw JSON that zipOf() pastes into the manifest, so process can be a
  // boolean such as true or a list such as ["yt-dlp"].
  std::string network = "[]";
  std::string process = "false";
  bool signIn = false;
  std::string name = "Plug X";
};

// The installer over a fake GitHub and a fake registry download host.
class InstallerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    github.emplace(gh);
    // Tests overwrite these two replaceable functions with lambdas that may capture their locals
    // by reference. The saved values go back in TearDown, before a later test could call a dead
    // one.
    savedChoose = choosePluginPath;
    savedConfirm = confirmRemove;
  }
  void TearDown() override {
    choosePluginPath = savedChoose;
    confirmRemove = savedConfirm;
    // github is released only after the base has torn down, so whatever the base still stops runs
    // with the GitHub replacement in place.
    AppFixture::TearDown();
    github.reset();
  }

  PluginInstaller& inst() { return *app->pluginInstaller(); }

  // Returns the bytes of an archive whose files sit under one top folder, repo-main/. The random
  // file name keeps several archives made in one test apart.
  std::string zipOf(const fakePlugin& p) {
    const fs::path file = root / ("zip-" + randomHex(4) + ".zip");
    // The fields are joined in without escaping, so an id, name or version containing a quote
    // would break the JSON.
    const std::string manifest = R"({"id":")" + p.id + R"(","name":")" + p.name + R"(","version":")" + p.version +
                                 R"(","permissions":{"network":)" + p.network + R"(,"process":)" + p.process + "}}";
    std::string script = "export const home = () => ({});\n";
    // Signing in is not declared in the manifest. The installer has to learn of it from this
    // export.
    if (p.signIn) script += "export const signIn = () => null;\n";
    MakeZip(file, {{"repo-main/", "", 0755, ZipEntry::Kind::Folder},
                   {"repo-main/plugin.json", manifest},
                   {"repo-main/index.js", script}});
    return read(file);
  }
  // The newest release of repo: tag and archive.
  void release(const std::string& repo, const std::string& tag, const fakePlugin& p) {
    // For repo o/x and tag 1.1.0 the newest release points at /repos/o/x/zipball/1.1.0. A second
    // call with another tag makes that one the newest, which is how the tests publish updates. The
    // tag and the manifest's version are separate inputs and may differ.
    const std::string zip = "/repos/" + repo + "/zipball/" + tag;
    gh.Serve("/repos/" + repo + "/releases/latest",
             R"({"tag_name":")" + tag + R"(","zipball_url":")" + gh.DefaultPortUrl(zip, "api.github.test") +
                 R"(","assets":[]})",
             "application/json");
    gh.Serve(zip, zipOf(p));
  }
  // Release lookups and zipballs both count, since release() serves both from the API host.
  // Registry downloads come from the other host and do not.
  int apiRequests() const {
    int n = 0;
    for (const auto& r : gh.Requests()) n += r.host == "api.github.test";
    return n;
  }
  // A plug-in installed from `repo` at `version` and loaded.
  Library* installed(const std::string& repo, const fakePlugin& p) {
    // Goes the whole way through the form: fetch, confirmation, install. The tag is p.version, and
    // the result is null if the plug-in did not register, so callers check it before use.
    release(repo, p.version, p);
    inst().setRepo(QString::fromStdString(repo));
    inst().installFromRepo();
    // Waiting for an error as well as for the confirmation lets a failed fetch end the wait at
    // once and show its message.
    EXPECT_TRUE(until([&] { return inst().kind() == 1 || !inst().err().isEmpty(); })) << inst().err().toStdString();
    inst().confirmInstall();
    EXPECT_TRUE(until([&] { return !inst().busy(); }));
    EXPECT_EQ(inst().err(), "");
    return lib(p.id);
  }
  // Searches allLibs(), which also holds disabled plug-ins, while enabled() searches libs(). A
  // disabled plug-in is therefore found here but not there.
  Library* lib(const std::string& id) {
    for (Library* l : app->sources()->allLibs()) {
      if (l->id == id) return l;
    }
    return nullptr;
  }
  bool enabled(const std::string& id) {
    return std::any_of(app->sources()->libs().begin(), app->sources()->libs().end(), [&](Library* l) { return l->id == id; });
  }
  // Serves the archive and describes exactly those bytes, so digest and size match. A test that
  // wants a bad download alters the returned entry.
  plugin::RegistryEntry entry(const fakePlugin& p, const std::string& zip, const std::string& path) {
    gh.Serve(path, zip);
    plugin::RegistryEntry e;
    e.ID = p.id;
    e.Name = p.name;
    e.Version = p.version;
    e.DownloadURL = gh.DefaultPortUrl(path, "objects.github.test");
    e.SHA256 = hexDigest(zip);
    e.Size = static_cast<int64_t>(zip.size());
    return e;
  }
  static std::string hexDigest(const std::string& bytes) { return sha256Hex(bytes); }

  // Declared before github, so the server is destroyed after it.
  LoopbackServer gh{LoopbackServer::Scheme::Https, {"api.github.test", "objects.github.test"}};
  std::optional<GitHubOnLoopback> github;
  decltype(choosePluginPath) savedChoose;
  decltype(confirmRemove) savedConfirm;
};

TEST_F(InstallerTest, LinksFillTheFormAndFetchNothing) {
  start();
  captureLog();
  const std::string s = deepLinkScheme();
  std::string upper = s;
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct linkCase {
    std::string link;
    std::string repo;  // empty: the dialog stays closed
  };
  // The scheme matches in any letter case, and the forms with two slashes, none, or three with a
  // trailing slash all work. The repo is percent-decoded and trimmed: "%20%20o/five%20" gives
  // "o/five", and "%20%20" alone counts as no repo.
  const std::vector<linkCase> cases = {
      {upper + "://install-plugin?repo=o/one", "o/one"},
      {s + "://install-plugin?repo=o/two", "o/two"},
      {s + ":install-plugin?repo=o/three", "o/three"},
      {s + ":///install-plugin/?repo=o/four", "o/four"},
      {s + "://install-plugin?repo=%20%20o/five%20", "o/five"},
      {s + "://install-plugin", ""},
      {s + "://install-plugin?repo=%20%20", ""},
      {"https://install-plugin?repo=o/six", ""},
      {s + "://settings?x=\x1b[31mred\n", ""},
  };
  for (const linkCase& c : cases) {
    // Each case starts closed and blank, or the values left by an earlier good link would hide a
    // link that did nothing.
    inst().setOpen(false);
    inst().setRepo("");
    app->pluginInstaller()->openLink(c.link);
    EXPECT_EQ(inst().open(), !c.repo.empty()) << c.link;
    EXPECT_EQ(inst().repo().toStdString(), c.repo) << c.link;
    if (!c.repo.empty()) {
      EXPECT_TRUE(inst().fromLink());
      EXPECT_EQ(inst().kind(), 2);
      EXPECT_EQ(app->router().shown().page, Page::Plugins);
    }
  }
  // Opening a link only fills in the form. The network is first used when installFromRepo() is
  // called.
  EXPECT_EQ(gh.Requests().size(), 0u);
  EXPECT_EQ(log().find("six"), std::string::npos) << "another scheme is not logged";
  // The expected text is a raw string, so it looks for the typed-out characters \x1b and \n.
  // Control characters from a link must reach the log escaped, where they cannot colour a terminal
  // or start a new line.
  EXPECT_NE(log().find(R"(unknown link: ")" + s + R"(://settings?x=\x1b[31mred\n")"), std::string::npos) << log();
  EXPECT_EQ(log().find('\x1b'), std::string::npos);
}

TEST_F(InstallerTest, AFetchEndsInTheConfirmationAndOnlyItsInstallInstalls) {
  start();
  captureLog();
  // "*" next to a named host is shown as any website, while a list of programs is shown by name.
  fakePlugin p{.id = "x", .version = "v1.0", .network = R"(["*","a.example"])", .process = R"(["yt-dlp"])", .signIn = true};
  release("o/x", "v1.0", p);
  app->pluginInstaller()->openLink(deepLinkScheme() + "://install-plugin?repo=o/x");
  ASSERT_EQ(inst().kind(), 2);
  EXPECT_EQ(apiRequests(), 0);

  inst().installFromRepo();
  // busy is already set when the call returns, so the wait below cannot pass on the state from
  // before the fetch.
  EXPECT_TRUE(inst().busy());
  ASSERT_TRUE(until([&] { return inst().kind() == 1; })) << inst().err().toStdString();
  EXPECT_FALSE(inst().busy());
  EXPECT_EQ(inst().pendingTitle(), "Install Plug X v1.0?");
  EXPECT_EQ(inst().pendingFrom(), "From o/x");
  EXPECT_EQ(inst().networkLine(), "Can reach any website");
  EXPECT_EQ(inst().programsLine(),
            "This plugin wants to start yt-dlp, which can do anything you can. Only allow it if you trust it.");
  EXPECT_EQ(inst().signInLine(), "Can ask you to sign in");
  EXPECT_EQ(lib("x"), nullptr);
  // Copied before confirming, so that the end of the test can check that the temporary files are
  // gone.
  const fs::path staging = inst().pending()->tmp;

  // A second link leaves the question alone.
  app->pluginInstaller()->openLink(deepLinkScheme() + "://install-plugin?repo=evil/y");
  // A link arriving during the question must not swap the repository under it, or the user could
  // confirm something other than what was shown. The link is only logged.
  EXPECT_EQ(inst().kind(), 1);
  EXPECT_EQ(inst().repo(), "o/x");
  EXPECT_NE(log().find("evil/y"), std::string::npos);

  inst().confirmInstall();
  ASSERT_TRUE(until([&] { return !inst().busy(); }));
  ASSERT_NE(lib("x"), nullptr);
  EXPECT_FALSE(inst().open());
  // The plug-ins page shows the new card marked; the page, once built,
  // takes the one scroll to it, so whether it is still pending is its own.
  EXPECT_EQ(app->router().shown().page, Page::Plugins);
  EXPECT_EQ(app->pluginPage()->marked(), "x");
  EXPECT_EQ(plugin::ReadOrigin(data / "plugins/x").Repo, "o/x");
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(InstallerTest, FormAndDisk) {
  start();
  // Text that is no repository fetches nothing.
  inst().askForRepo();
  inst().setRepo("not a repo");
  inst().installFromRepo();
  // The text is checked before any work starts, so the error is there without waiting.
  EXPECT_FALSE(inst().busy());
  EXPECT_EQ(inst().err(), "Write a repository as owner/repo, or its address on GitHub");
  EXPECT_EQ(gh.Requests().size(), 0u);
  inst().setOpen(false);
  EXPECT_EQ(inst().err(), "");

  // A cancelled chooser changes nothing.
  const int before = inst().rev();
  // A chooser that never calls its callback stands for one the user cancelled.
  choosePluginPath = [](App&, bool, std::function<void(const std::string&)>) {};
  inst().installFromDisk(true);
  EXPECT_EQ(inst().rev(), before);
  EXPECT_FALSE(inst().open());

  // What each failure says.
  gh.Fail("/repos/o/none/releases/latest", 404);
  gh.Fail("/repos/o/none/commits/HEAD", 404);
  // A plug-in that needs a newer program names itself and that version.
  plugin::SetAppVersion("1.0.0");
  {
    // Written by hand because fakePlugin has no minAppVersion. With the app at 1.0.0, the required
    // 9.0.0 is refused.
    const fs::path file = root / "newer.zip";
    MakeZip(file, {{"n/", "", 0755, ZipEntry::Kind::Folder},
                   {"n/plugin.json", R"({"id":"newer","name":"Newer","minAppVersion":"9.0.0"})"},
                   {"n/index.js", "export const x = 1;"}});
    gh.Serve("/repos/o/newer/releases/latest",
             R"({"tag_name":"v2","zipball_url":")" + gh.DefaultPortUrl("/repos/o/newer/zipball/v2", "api.github.test") +
                 R"(","assets":[]})",
             "application/json");
    gh.Serve("/repos/o/newer/zipball/v2", read(file));
  }
  for (const auto& [repo, wants] : std::vector<std::pair<std::string, std::string>>{
           {"o/none", "There's no such public repository on GitHub"},
           {"o/newer", "Newer needs Vozo Music 9.0.0 or later. Update Vozo Music first."}}) {
    inst().askForRepo();
    inst().setRepo(QString::fromStdString(repo));
    inst().installFromRepo();
    ASSERT_TRUE(until([&] { return !inst().busy(); }));
    EXPECT_EQ(inst().err().toStdString(), wants);
    EXPECT_EQ(inst().pending(), nullptr);
    EXPECT_EQ(inst().repo().toStdString(), repo) << "the text stays to be corrected";
  }
  plugin::SetAppVersion("");

  // A folder opens into the confirmation; a disabled id registers unenabled.
  app->editSettings().disabledPlugins = {"disk"};
  const fs::path folder = root / "disk-plugin";
  write(folder / "plugin.json", R"({"id":"disk","name":"Disk"})");
  write(folder / "index.js", "export const x = 1;");
  // Calls back at once, so the dialog has already moved to kind 3 when installFromDisk() returns.
  // Kind 1 follows once the folder has been read.
  choosePluginPath = [&](App&, bool isFolder, std::function<void(const std::string&)> chosen) {
    EXPECT_TRUE(isFolder);
    chosen(folder.string());
  };
  inst().installFromDisk(true);
  EXPECT_EQ(inst().kind(), 3);
  ASSERT_TRUE(until([&] { return inst().kind() == 1; }));
  // This manifest has no version, so the title ends after the name, unlike "Install Plug X v1.0?".
  EXPECT_EQ(inst().pendingTitle(), "Install Disk?");
  EXPECT_EQ(inst().pendingFrom().toStdString(), "From " + folder.string());
  EXPECT_EQ(inst().networkLine(), "Asks for no network");
  EXPECT_EQ(inst().programsLine(), "");

  // Confirming while the id is changing does nothing.
  inst().confirmInstall();
  inst().confirmInstall();
  ASSERT_TRUE(until([&] { return !inst().busy(); }));
  ASSERT_NE(lib("disk"), nullptr);
  EXPECT_FALSE(enabled("disk"));
  EXPECT_TRUE(pluginFrom(lib("disk")).first == "From this computer");
  EXPECT_FALSE(inst().hasGitHubOrigin(lib("disk")));

  // The plug-ins folder opens even before it exists.
  fs::remove_all(data / "plugins");
  QUrl opened;
  // The fixture does not restore this function, so it is put back right after the call, before a
  // check can fail and before opened goes out of scope.
  auto savedOpen = openDesktopUrl;
  openDesktopUrl = [&](const QUrl& url) {
    opened = url;
    return true;
  };
  inst().showPluginsFolder();
  openDesktopUrl = savedOpen;
  EXPECT_TRUE(fs::is_directory(data / "plugins"));
  EXPECT_EQ(opened, QUrl::fromLocalFile(QString::fromStdString((data / "plugins").string())));
}

TEST_F(InstallerTest, ReplacingTheCurrentSourceKeepsItCurrent) {
  start();
  Library* first = installed("o/x", {.version = "1.0.0"});
  ASSERT_NE(first, nullptr);
  app->sources()->switchTo("x");
  ASSERT_EQ(app->sources()->current(), first);

  release("o/x", "1.1.0", {.version = "1.1.0"});
  // The new version asks for nothing more than the old one, so it goes in without a confirmation.
  inst().updatePlugin(first);
  EXPECT_TRUE(inst().changing("x"));
  ASSERT_TRUE(until([&] { return !inst().changing("x"); }));
  EXPECT_EQ(inst().updateErr("x"), "");
  Library* second = lib("x");
  // An update builds a new Library for the same id. A pointer held from before does not follow it,
  // so code has to look the plug-in up again by id.
  EXPECT_NE(second, first);
  EXPECT_EQ(app->sources()->current(), second);
  EXPECT_EQ(plugin::ReadOrigin(data / "plugins/x").Version, "1.1.0");
  // Still one plug-in: the new version took the old one's place instead of joining it.
  EXPECT_EQ(app->sources()->plugins().size(), 1u);
}

TEST_F(InstallerTest, RegistryInstallsAskOnlyForMore) {
  start();
  // A new install goes without a question.
  fakePlugin a{.id = "reg", .version = "1.0", .network = R"(["a.example"])", .name = "Reg"};
  // Progress and errors of a registry install are kept under the plug-in's id, so the test watches
  // changing("reg") and updateErr("reg") and not the dialog's busy() and err().
  inst().installRegistryPlugin(entry(a, zipOf(a), "/dl/reg-1.0.zip"));
  ASSERT_TRUE(until([&] { return !inst().changing("reg"); }));
  EXPECT_EQ(inst().updateErr("reg"), "");
  ASSERT_NE(lib("reg"), nullptr);
  EXPECT_FALSE(inst().open());

  // Dropping a host updates in place; adding one asks first.
  fakePlugin fewer = a;
  fewer.version = "1.1";
  fewer.network = "[]";
  inst().installRegistryPlugin(entry(fewer, zipOf(fewer), "/dl/reg-1.1.zip"));
  ASSERT_TRUE(until([&] { return !inst().changing("reg"); }));
  EXPECT_FALSE(inst().open());
  EXPECT_EQ(lib("reg")->src->Info().Version, "1.1");

  fakePlugin more = a;
  more.version = "1.2";
  // The comparison is with the installed 1.1, which has no hosts, so b.example is new and needs a
  // question.
  more.network = R"(["b.example"])";
  inst().installRegistryPlugin(entry(more, zipOf(more), "/dl/reg-1.2.zip"));
  ASSERT_TRUE(until([&] { return inst().kind() == 1; }));
  EXPECT_TRUE(inst().open());
  EXPECT_EQ(inst().networkLine(), "Can reach b.example");
  // While the question is open, the installed version stays in use.
  EXPECT_EQ(lib("reg")->src->Info().Version, "1.1");
  // From the confirmation on, the install reports through the dialog's busy() and err().
  inst().confirmInstall();
  ASSERT_TRUE(until([&] { return !inst().busy(); }));
  EXPECT_EQ(inst().err(), "");
  EXPECT_EQ(lib("reg")->src->Info().Version, "1.2");

  // A new plug-in that starts programs is never let in unseen.
  fakePlugin runner{.id = "runner", .version = "1.0", .process = "true", .name = "Runner"};
  inst().installRegistryPlugin(entry(runner, zipOf(runner), "/dl/runner.zip"));
  ASSERT_TRUE(until([&] { return inst().kind() == 1; }));
  EXPECT_EQ(inst().programsLine(),
            "This plugin wants to start programs, which can do anything you can. Only allow it if you trust it.");
  EXPECT_EQ(lib("runner"), nullptr);
  // Closing the dialog counts as a refusal, and nothing is installed.
  inst().setOpen(false);
  EXPECT_EQ(lib("runner"), nullptr);

  // A digest mismatch ends on the plug-in's own line.
  fakePlugin bad{.id = "bad", .version = "1.0", .name = "Bad"};
  plugin::RegistryEntry e = entry(bad, zipOf(bad), "/dl/bad.zip");
  // Has the length of a SHA-256 digest in hex, 64 characters, so the failure comes from comparing
  // it with the download and not from its form.
  e.SHA256 = std::string(64, '0');
  inst().installRegistryPlugin(e);
  ASSERT_TRUE(until([&] { return !inst().changing("bad"); }));
  EXPECT_EQ(inst().updateErr("bad"), "The plugin download failed SHA-256 verification");
  EXPECT_FALSE(inst().open());
  EXPECT_EQ(lib("bad"), nullptr);
}

TEST_F(InstallerTest, TheDailyCheckRunsWhenDueAndKeepsNothingStale) {
  // Collects the callbacks the installer wants to run later, so the test decides when a day has
  // passed.
  std::vector<std::function<void()>> later;
  auto wall = std::chrono::system_clock::now();
  // Built by hand instead of with start(), because the timer and clock replacements must be in
  // place before ready() runs.
  app = std::make_unique<App>(options());
  app->pluginInstaller()->engine().later = [&](std::chrono::milliseconds d, std::function<void()> f) {
    EXPECT_EQ(d, 24h);
    later.push_back(std::move(f));
  };
  // Reads wall by reference, so adding to wall later moves the installer's clock.
  app->pluginInstaller()->engine().now = [&] { return wall; };
  app->editSettings().pluginsChecked.at = wall - 2h;
  app->ready();
  // Nothing installed from GitHub yet: no request and no stamp.
  EXPECT_EQ(apiRequests(), 0);

  Library* x = installed("o/x", {.version = "1.0.0"});
  ASSERT_NE(x, nullptr);
  // The install made requests of its own, so the check is measured from this count.
  const int afterInstall = apiRequests();
  app->editSettings().pluginsChecked.at = wall - 2h;
  inst().keepCheckingPlugins();
  EXPECT_EQ(apiRequests(), afterInstall) << "checked two hours ago";

  // A day later: v1.1.0 is newer than 1.0.0.
  gh.Serve("/repos/o/x/releases/latest", R"({"tag_name":"v1.1.0","zipball_url":"https://x/z","assets":[]})",
           "application/json");
  // The last check is now 26 hours back, past the 24-hour interval.
  wall += 24h;
  ASSERT_FALSE(later.empty());
  later.back()();
  ASSERT_TRUE(until([&] { return app->settings().pluginUpdates.contains("x"); }));
  EXPECT_EQ(app->settings().pluginUpdates.at("x"), "v1.1.0");
  EXPECT_EQ(app->settings().pluginsChecked.at, wall);
  EXPECT_EQ(inst().availableUpdate(x), "v1.1.0");

  // "1.0" is the same version: the entry goes.
  gh.Serve("/repos/o/x/releases/latest", R"({"tag_name":"1.0","zipball_url":"https://x/z","assets":[]})",
           "application/json");
  wall += 24h;
  // Every finished check raises rev, even one that finds nothing, so waiting for a higher number
  // tells the end of this check from the state before it.
  const int rev = inst().rev();
  inst().checkPluginUpdates();
  ASSERT_TRUE(until([&] { return inst().rev() > rev; }));
  EXPECT_FALSE(app->settings().pluginUpdates.contains("x"));

  // Updated by hand while the check runs: its answer is dropped.
  std::promise<void> go;
  // Shared because the lambda below goes into a copyable function object, and a plain future can
  // only be moved.
  std::shared_future<void> gate = go.get_future().share();
  auto realLatest = inst().engine().latest;
  // Holds the answer back until go is set, which makes the overlap with the change on disk certain
  // instead of a matter of timing.
  inst().engine().latest = [gate, realLatest](const std::string& repo) {
    gate.wait();
    return realLatest(repo);
  };
  gh.Serve("/repos/o/x/releases/latest", R"({"tag_name":"v2.0.0","zipball_url":"https://x/z","assets":[]})",
           "application/json");
  wall += 24h;
  const int rev2 = inst().rev();
  inst().checkPluginUpdates();
  // Compared with the 1.0.0 installed when the check began, v2.0.0 would be an update. By the time
  // the answer arrives the disk already has it, so recording it would offer a version that is
  // installed.
  write(data / "plugins/x/.origin.json", R"({"repo":"o/x","version":"v2.0.0"})");
  go.set_value();
  ASSERT_TRUE(until([&] { return inst().rev() > rev2; }));
  EXPECT_FALSE(app->settings().pluginUpdates.contains("x"));
  EXPECT_TRUE(inst().found().empty());
}

TEST_F(InstallerTest, ManualChecksAndUpdates) {
  start();
  Library* x = installed("o/x", {.version = "1.0.0", .network = R"(["a.example"])"});
  ASSERT_NE(x, nullptr);

  // Two quick checks make one request.
  std::atomic<int> asked{0};
  auto realLatest = inst().engine().latest;
  inst().engine().latest = [&asked, realLatest](const std::string& repo) {
    ++asked;
    return realLatest(repo);
  };
  release("o/x", "1.0.0", {.version = "1.0.0"});
  inst().checkPluginUpdate(x);
  // Comes while the first check is still running and must join it, so the count below stays at
  // one.
  inst().checkPluginUpdate(x);
  EXPECT_EQ(inst().statusText(x), "Checking for updates…");
  ASSERT_TRUE(until([&] { return inst().checked("x") != checkResult::checking; }));
  EXPECT_EQ(asked.load(), 1);
  EXPECT_EQ(inst().statusText(x), "Up to date");

  // An update that reaches a new host asks again.
  release("o/x", "1.1.0", {.version = "1.1.0", .network = R"(["a.example","b.example"])"});
  inst().checkPluginUpdate(x);
  ASSERT_TRUE(until([&] { return inst().checked("x") != checkResult::checking; }));
  EXPECT_EQ(inst().availableUpdate(x), "1.1.0");
  inst().updatePlugin(x);
  ASSERT_TRUE(until([&] { return inst().kind() == 1; }));
  EXPECT_EQ(inst().networkLine(), "Can reach a.example, b.example");
  // While the question waits for an answer the plug-in is not marked as changing, so declining
  // leaves no mark behind.
  EXPECT_FALSE(inst().changing("x"));
  inst().setOpen(false);
  EXPECT_EQ(plugin::ReadOrigin(data / "plugins/x").Version, "1.0.0");

  // A repository that now holds another plug-in is no update of this one.
  release("o/x", "1.2.0", {.id = "other", .version = "1.2.0", .network = R"(["a.example"])"});
  app->editSettings().pluginUpdates.erase("x");
  inst().updatePlugin(x);
  ASSERT_TRUE(until([&] { return !inst().changing("x"); }));
  EXPECT_EQ(inst().updateErr("x"), "This update is a different plugin (other)");
  EXPECT_EQ(inst().statusText(x), "This update is a different plugin (other)");
  EXPECT_EQ(lib("other"), nullptr);
  // The id is checked before anything is written under the new name, and the installed plug-in
  // keeps its version.
  EXPECT_FALSE(fs::exists(data / "plugins/other"));
  EXPECT_EQ(plugin::ReadOrigin(data / "plugins/x").Version, "1.0.0");
}

TEST(AsksForMore, WidensOnlyWithNewEntries) {
  struct askCase {
    std::vector<std::string> oldHosts, newHosts, oldPrograms, newPrograms;
    bool more;
  };
  // An old "*" covers every new entry of its own kind, but a network "*" does not cover programs.
  // Other patterns are compared as plain text: "*.a.com" does not cover "x.a.com", so that change
  // asks although the host would match.
  const std::vector<askCase> cases = {
      {{"a"}, {"a"}, {}, {}, false},
      {{"a"}, {"a", "b"}, {}, {}, true},
      {{"a", "b"}, {"a"}, {}, {}, false},
      {{"*"}, {"a", "b"}, {}, {}, false},
      {{"a"}, {"*"}, {}, {}, true},
      {{}, {}, {"ffmpeg"}, {"ffmpeg", "yt-*"}, true},
      {{"*"}, {}, {}, {"ffmpeg"}, true},
      {{}, {}, {"*"}, {"anything"}, false},
      {{"*.a.com"}, {"x.a.com"}, {}, {}, true},
  };
  for (const askCase& c : cases) {
    plugin::Permissions o, n;
    o.Network = c.oldHosts;
    n.Network = c.newHosts;
    o.Process.list = c.oldPrograms;
    n.Process.list = c.newPrograms;
    EXPECT_EQ(asksForMore(o, n), c.more) << ::testing::PrintToString(c.oldHosts) << " → "
                                         << ::testing::PrintToString(c.newHosts);
  }
}

TEST_F(InstallerTest, RemovalAsksMovesToTheTrashAndKeepsTheData) {
  // Sends the trash into the test's own folder for the length of this test, so the user's real
  // trash is not touched.
  const fs::path xdg = root / "xdg";
  const TrashIn trash(xdg);
  start();
  Library* x = installed("o/x", {.version = "1.0.0"});
  ASSERT_NE(x, nullptr);
  // A plug-in's data lies outside its program folder, which is why it can survive the removal.
  write(data / "plugin-data/x/settings.json", R"({"k":"v"})");
  // Made current so that the removal also has to choose another source, which is the local one.
  app->sources()->switchTo("x");
  ASSERT_EQ(app->sources()->current(), x);

  inst().askRemove(x);
  EXPECT_TRUE(inst().removeAsking());
  EXPECT_EQ(inst().removeName(), "Plug X");
  inst().answerRemove(false);
  EXPECT_FALSE(inst().removeAsking());
  // Declining leaves the very same Library in place, not a reloaded copy.
  EXPECT_EQ(lib("x"), x);

  inst().askRemove(x);
  // Removal has two steps. The plug-in leaves the lists before this call returns, and the move to
  // the trash finishes later, with changing("x") true until then.
  inst().answerRemove(true);
  // Out of every list at once.
  EXPECT_EQ(lib("x"), nullptr);
  EXPECT_TRUE(std::none_of(app->sources()->plugins().begin(), app->sources()->plugins().end(), [](const auto& p) { return p->ID() == "x"; }));
  EXPECT_EQ(app->sources()->current()->id, "local");
  EXPECT_TRUE(inst().changing("x"));
  ASSERT_TRUE(until([&] { return !inst().changing("x"); }));
  EXPECT_EQ(inst().updateErr("x"), "");
  EXPECT_FALSE(fs::exists(data / "plugins/x"));
  // Trash/files is where the freedesktop.org trash layout keeps removed items under the data
  // folder.
  EXPECT_TRUE(fs::exists(xdg / "Trash/files/x/plugin.json"));
  EXPECT_EQ(read(data / "plugin-data/x/settings.json"), R"({"k":"v"})");

  // The last source stays.
  EXPECT_FALSE(inst().canRemove(app->sources()->allLibs().front()));
}

}  // namespace
}  // namespace vozo::app::testing

/*
 * Loads plug-ins from scratch folders and checks what comes out: manifest defaults and refusals,
 * translated text, discovery, and what settings, grants and secrets leave on disk. The tests write
 * a plug-in folder, pass it to Plugin::Load or Discover together with the data root, then compare
 * the object, the files under the plug-in's data folder or the log. Persistence is checked by
 * loading the same folder a second time, which shows what was really kept rather than what the
 * first object remembers. The app version and the secret store are shared by the whole process, so
 * they are put back after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "music/files.h"
#include "music/log.h"
#include "plugin/plugin.h"
#include "plugin/secrets.h"
#include "plugin_fixture.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

using testing::PluginFolder;
namespace fs = std::filesystem;

class LoadTest : public PluginFolder {
 protected:
  // Runs even when an ASSERT ends a test early. The base call also drops the log sink, which
  // matters then: the sinks set below write to a string local to the test.
  void TearDown() override {
    SetAppVersion("");
    SetSecretStore(nullptr);
    PluginFolder::TearDown();
  }
  // Rewrites folder p on each call, so messages start with the same path. An empty result means
  // that the plug-in loaded.
  std::string loadError(const std::string& manifest, const std::string& script = "export const x = 1;") {
    auto p = Plugin::Load(make("p", manifest, script), data);
    return p ? "" : p.error().Message();
  }
};

// The key is spelled "ID" here, so member names match in any letter case. The missing name falls
// back to the id, and the data folder is named after the id "radio", not after the folder "p".
TEST_F(LoadTest, IdOnlyManifestGetsDefaults) {
  auto p = Plugin::Load(make("p", R"({"ID":"radio"})", "export function search() {}"), data);
  ASSERT_TRUE(p.ok()) << p.error().Message();
  const Manifest& m = (*p)->Manifest();
  EXPECT_EQ(m.ID, "radio");
  EXPECT_EQ(m.Name, "radio");
  EXPECT_EQ(m.Playback, "stream");
  EXPECT_EQ(m.Main, "index.js");
  EXPECT_EQ(m.Permissions, Permissions{});
  EXPECT_TRUE((*p)->Can("search"));
  EXPECT_FALSE((*p)->Can("home"));
  EXPECT_EQ((*p)->DataDir(), data / "radio");
  EXPECT_EQ((*p)->IconFile(), fs::path());
}

TEST_F(LoadTest, RefusedManifests) {
  const std::string dir = (plugins / "p").string();
  struct Case {
    std::string manifest;
    std::string want;
  } cases[] = {
      {R"({"name":"x"})", dir + ": plugin.json needs an id"},
      {R"({"id":"-x"})", dir + ": a plugin can't be called \"-x\""},
      {R"({"id":"a b"})", dir + ": a plugin can't be called \"a b\""},
      {R"({"id":"x","minAppVersion":"1.x"})", dir + ": minAppVersion isn't a version such as 0.1.8: \"1.x\""},
      {R"({"id":"x","main":"../x.js"})", dir + ": main must be a file in the plugin's folder: \"../x.js\""},
      {R"({"id":"x","main":"/etc/hostname"})", dir + ": main must be a file in the plugin's folder: \"/etc/hostname\""},
      {R"({"id":"x","requestHeaders":[{"hosts":["a.b"],"headers":{}}]})", dir + ": requestHeaders[0] needs hosts and headers"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadError(c.manifest), c.want) << c.manifest;
  // rfind with position 0 tests for a prefix. What follows the folder is the JSON reader's own
  // wording, so it is left open.
  EXPECT_EQ(loadError("{\"id\": 3}").rfind(dir + ": ", 0), 0u);
  // The manifest is good here and the script has a syntax error, so a script that can't be parsed
  // is found at load and not at the first call.
  EXPECT_NE(loadError(R"({"id":"x"})", "export function ("), "");
  EXPECT_NE(loadError(R"({"id":"x","permissions":{"process":"ls"}})").find("process is a list of programs"), std::string::npos);
  // No main script at all: the file system's error.
  make("p", R"({"id":"x"})", "");
  // make() writes no script for an empty text, but the index.js of the earlier calls is still in
  // the folder and has to be removed by hand.
  fs::remove(plugins / "p" / "index.js");
  auto p = Plugin::Load(plugins / "p", data);
  ASSERT_FALSE(p.ok());
  EXPECT_NE(p.error().Message().find("index.js"), std::string::npos) << p.error().Message();
}

// A bad icon doesn't refuse the plug-in, unlike a bad main. The manifest's field is emptied as
// well, so a reader of either one sees no icon.
TEST_F(LoadTest, IconOutsideTheFolderCountsAsNone) {
  for (const char* icon : {"../icon.png", "/usr/share/icon.png", "https://example.com/icon.png"}) {
    auto p = Plugin::Load(make("p", std::string(R"({"id":"x","icon":")") + icon + "\"}"), data);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ((*p)->IconFile(), fs::path()) << icon;
    EXPECT_EQ((*p)->Manifest().Icon, "") << icon;
  }
  // No such image is written, so the path is judged by its form alone and the file needn't exist.
  auto p = Plugin::Load(make("p", R"({"id":"x","icon":"img/icon.png"})"), data);
  EXPECT_EQ((*p)->IconFile(), plugins / "p" / "img/icon.png");
}

// Missing parts count as zero, so app 0.1.0 satisfies 0.1, while 0.1.9 is below 0.2. An app
// version that is no number, "dev" or empty, turns the check off, and a leading v is accepted.
TEST_F(LoadTest, MinAppVersion) {
  struct Case {
    std::string app, min;
    bool loads;
  } cases[] = {{"0.1.0", "0.1", true}, {"0.1.9", "0.2", false}, {"dev", "9.9", true}, {"", "9.9", true}, {"v1.2.0", "1.2", true}};
  for (const Case& c : cases) {
    SetAppVersion(c.app);
    auto p = Plugin::Load(make("p", R"({"id":"x","name":"Radio","minAppVersion":")" + c.min + "\"}"), data);
    EXPECT_EQ(p.ok(), c.loads) << c.app << " " << c.min;
    if (!p.ok()) {
      // The message uses the manifest's name and not its id. Callers tell this refusal from others
      // by ErrNeedsNewerApp rather than by the text.
      EXPECT_EQ(p.error().Message(), "Radio needs Vozo Music " + c.min + " or later");
      EXPECT_TRUE(Is(p.error(), ErrNeedsNewerApp));
    }
  }
}

TEST_F(LoadTest, TypeScriptMainByExactSuffix) {
  const fs::path dir = make("p", R"({"id":"x","main":"src/main.ts"})", "");
  write(dir / "src/main.ts", "export async function search(q: { query: string }): Promise<number> { return 1; }\n");
  auto p = Plugin::Load(dir, data);
  ASSERT_TRUE(p.ok()) << p.error().Message();
  EXPECT_EQ((*p)->Exports(), (std::set<std::string>{"search"}));
  // The suffix .TS isn't taken for TypeScript. The type annotation in that script is no valid
  // JavaScript, so the load has to fail.
  write(dir / "plugin.json", R"({"id":"x","main":"src/main.TS"})");
  write(dir / "src/main.TS", "export const n: number = 1;\n");
  EXPECT_FALSE(Plugin::Load(dir, data).ok());
}

TEST_F(LoadTest, LocalesTranslateInfo) {
  const fs::path dir = make("p", R"({"id":"x","name":"Radio","settings":[{"key":"k","label":"Server","help":"Where",
      "type":"select","options":[{"value":"a","label":"Fast"}]}],"navigation":[{"title":"Home","page":"home"}]})");
  // Translations are looked up by the original text, not by field. The entry for "k" is a trap: it
  // equals a setting's key, which code relies on and which must come back unchanged.
  write(dir / "locales/zh-CN.json", R"({"Radio":"","Server":"服务器","Fast":"快","Home":"首页","k":"no"})");
  auto p = Plugin::Load(dir, data);
  ASSERT_TRUE(p.ok()) << p.error().Message();
  music::Info zh = (*p)->InfoIn("zh-CN");
  EXPECT_EQ(zh.Name, "Radio");  // an empty translation keeps the text
  EXPECT_EQ(zh.Settings[0].Label, "服务器");
  EXPECT_EQ(zh.Settings[0].Help, "Where");
  EXPECT_EQ(zh.Settings[0].Key, "k");
  EXPECT_EQ(zh.Settings[0].Options[0].Label, "快");
  EXPECT_EQ(zh.Settings[0].Options[0].Value, "a");
  EXPECT_EQ(zh.Navigation[0].Title, "首页");
  // Asked after the Chinese text, these two show that InfoIn translates a copy and leaves the
  // shared manifest alone.
  EXPECT_EQ((*p)->InfoIn("en").Settings[0].Label, "Server");
  EXPECT_EQ((*p)->Manifest().Settings[0].Label, "Server");

  // A locale file that can't be read as JSON fails the whole load, and the message starts with
  // that file's path instead of the plug-in folder.
  write(dir / "locales/zh-CN.json", "{broken");
  auto broken = Plugin::Load(dir, data);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().Message().rfind((dir / "locales/zh-CN.json").string() + ": ", 0), 0u);
}

// The folders are made out of order. Both a and c claim the id alpha, and a wins because its name
// comes first. The hidden folder, the plain file and the broken plug-in are passed over without
// ending the scan.
TEST_F(LoadTest, DiscoverKeepsNameOrderAndSkipsDuplicates) {
  make("b", R"({"id":"beta"})");
  make("a", R"({"id":"alpha"})");
  make("c", R"({"id":"alpha"})");
  make(".hidden", R"({"id":"hidden"})");
  make("broken", R"({"id":""})");
  write(plugins / "file.json", "{}");
  std::string logged;
  log::SetSinkForTest([&](std::string_view line) { logged += std::string(line) + "\n"; });
  auto found = Discover(plugins, data);
  log::SetSinkForTest(nullptr);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->ID(), "alpha");
  EXPECT_EQ(found[0]->Dir(), plugins / "a");
  EXPECT_EQ(found[1]->ID(), "beta");
  EXPECT_NE(logged.find("plugin: " + (plugins / "broken").string() + ": plugin.json needs an id"), std::string::npos) << logged;
  EXPECT_TRUE(Discover(root / "missing", data).empty());
}

TEST_F(LoadTest, DataFilesArePrivateAndSurviveReload) {
  auto p = Plugin::Load(make("p", R"({"id":"x"})"), data);
  ASSERT_TRUE(p.ok());
  // These calls return an Error, which is true on failure, so EXPECT_FALSE means that the write
  // succeeded.
  EXPECT_FALSE((*p)->SetSetting("server", "a.example"));
  EXPECT_FALSE((*p)->Grant(true));
  EXPECT_FALSE((*p)->StorageSet("token", R"("abc")"));
  struct stat st {};
  ASSERT_EQ(::stat((data / "x").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const char* f : {"settings.json", "storage.json", "granted.json"}) {
    ASSERT_EQ(::stat((data / "x" / f).c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  EXPECT_EQ(*readFile(data / "x" / "settings.json"), R"({"server":"a.example"})");
  // Exactly the three files: a leftover temporary file would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(data / "x"), fs::directory_iterator()), 3);

  auto again = Plugin::Load(plugins / "p", data);
  EXPECT_EQ((*again)->Setting("server"), "a.example");
  EXPECT_EQ((*again)->Setting("other"), "");
  EXPECT_TRUE((*again)->Granted());
  EXPECT_EQ((*again)->StorageGet("token"), R"("abc")");

  // Broken data files are ignored.
  write(data / "x" / "settings.json", "[1");
  // This is valid JSON but no boolean, while the settings above aren't JSON at all. Both fall back
  // to the defaults, so a grant that can't be read counts as not given.
  write(data / "x" / "granted.json", "\"yes\"");
  auto broken = Plugin::Load(plugins / "p", data);
  ASSERT_TRUE(broken.ok());
  EXPECT_EQ((*broken)->Setting("server"), "");
  EXPECT_FALSE((*broken)->Granted());
}

// Each thread saves its own key 25 times into the one file. If a save wrote an older snapshot
// after a newer one, some key would end below 24 or be missing.
TEST_F(LoadTest, ConcurrentSettingsLandInCallOrder) {
  auto p = Plugin::Load(make("p", R"({"id":"x"})"), data);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&, t] {
      // A failing ASSERT returns from the lambda only, so the thread still ends and can be joined.
      for (int i = 0; i < 25; i++) ASSERT_FALSE((*p)->SetSetting("k" + std::to_string(t), std::to_string(i)));
    });
  }
  for (auto& t : threads) t.join();
  std::map<std::string, std::string> onDisk;
  ASSERT_FALSE(json::Unmarshal(*readFile(data / "x" / "settings.json"), onDisk));
  EXPECT_EQ(onDisk, (std::map<std::string, std::string>{{"k0", "24"}, {"k1", "24"}, {"k2", "24"}, {"k3", "24"}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(data / "x"), fs::directory_iterator()), 1);
}

TEST_F(LoadTest, PasswordSettingsGoToTheSecretStore) {
  const std::string manifest = R"({"id":"x","settings":[{"key":"token","type":"password"},{"key":"server"}]})";
  auto store = std::make_shared<MemorySecretStore>();
  SetSecretStore(store);
  auto p = Plugin::Load(make("p", manifest), data);
  ASSERT_FALSE((*p)->SetSetting("token", "s3cret"));
  ASSERT_FALSE((*p)->SetSetting("server", "a.example"));
  EXPECT_EQ((*p)->Setting("token"), "s3cret");
  EXPECT_EQ(*readFile(data / "x" / "settings.json"), R"({"server":"a.example"})");
  // Kept under the data folder's own name, which no later owner of the id shares.
  const std::string name = "plugin/x/" + readFile(data / "x" / kSecretsFile).value_or("") + "/token";
  // Checks that the secrets file holds a 32-character name. A missing file reads as empty text and
  // would give a size 32 too small.
  EXPECT_EQ(name.size(), std::string("plugin/x//token").size() + 32);
  EXPECT_EQ(store->Contents(), (std::map<std::string, std::string>{{name, "s3cret"}}));
  auto again = Plugin::Load(plugins / "p", data);
  EXPECT_EQ((*again)->Setting("token"), "s3cret");

  // Without a keyring the secret stays in the private file, with one warning.
  SetSecretStore(nullptr);
  std::string logged;
  log::SetSinkForTest([&](std::string_view line) { logged += std::string(line) + "\n"; });
  ASSERT_FALSE((*again)->SetSetting("token", "other"));
  ASSERT_FALSE((*again)->SetSetting("token", "third"));
  log::SetSinkForTest(nullptr);
  EXPECT_EQ(*readFile(data / "x" / "settings.json"), R"({"server":"a.example","token":"third"})");
  // Neither value may show up in the log, though both now go to the plain settings file.
  EXPECT_EQ(logged.find("third"), std::string::npos);
  EXPECT_EQ(logged.find("other"), std::string::npos);
}

}  // namespace
// A folder where the data file would go makes its write fail even for root.
TEST_F(LoadTest, FailedWritesLeaveSettingsAndGrantAsTheyWere) {
  const std::string manifest = R"({"id":"x","settings":[{"key":"token","type":"password"},{"key":"server"}]})";
  auto store = std::make_shared<MemorySecretStore>();
  SetSecretStore(store);
  auto p = Plugin::Load(make("p", manifest), data);
  ASSERT_TRUE(p.ok());
  ASSERT_FALSE((*p)->SetSetting("server", "old.example"));
  ASSERT_FALSE((*p)->SetSetting("token", "old"));
  // The file has to go first, as a folder can't be created under a name that a file holds.
  fs::remove(data / "x" / "settings.json");
  fs::create_directories(data / "x" / "settings.json");
  fs::create_directories(data / "x" / "granted.json");

  // EXPECT_TRUE means an error here. After it, memory must still give the old value, or Setting
  // would report something that the next load doesn't know.
  EXPECT_TRUE((*p)->SetSetting("server", "new.example"));
  EXPECT_EQ((*p)->Setting("server"), "old.example");
  EXPECT_TRUE((*p)->SetSetting("fresh", "value"));
  EXPECT_EQ((*p)->Setting("fresh"), "");
  // The password save fails too, although its value belongs in the store. The store must end with
  // "old", so that memory and store agree.
  EXPECT_TRUE((*p)->SetSetting("token", "new"));
  EXPECT_EQ((*p)->Setting("token"), "old");
  const std::string name = "plugin/x/" + readFile(data / "x" / kSecretsFile).value_or("") + "/token";
  EXPECT_EQ(store->Contents(), (std::map<std::string, std::string>{{name, "old"}}));

  EXPECT_TRUE((*p)->Grant(true));
  EXPECT_FALSE((*p)->Granted());

  // Once the files can be written again, a retry of the same value writes.
  fs::remove(data / "x" / "settings.json");
  fs::remove(data / "x" / "granted.json");
  // "new.example" was refused above. Had it stayed in memory, a save that skips unchanged values
  // would write nothing now.
  ASSERT_FALSE((*p)->SetSetting("server", "new.example"));
  ASSERT_FALSE((*p)->Grant(true));
  auto again = Plugin::Load(plugins / "p", data);
  EXPECT_EQ((*again)->Setting("server"), "new.example");
  EXPECT_EQ((*again)->Setting("token"), "old");
  EXPECT_TRUE((*again)->Granted());
}

}  // namespace vozo::plugin

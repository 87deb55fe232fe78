/*
 * Checks how plug-ins get from a zip, a folder or GitHub into the plugins folder, and what happens
 * to their data, grants and secrets when they are replaced or removed. The usual path is Open,
 * which gives a Pending, then its Install, then Plugin::Load on the installed folder. Tests set
 * Repo, registry and Version on the Pending by hand to play different origins, since the origin
 * decides who may replace a plug-in and who gets its data. After refusals and failures they look
 * at the plugins folder itself to see that the old plug-in is intact. Rename hook, limits, secret
 * store and GitHub settings are shared by the whole process and have to be reset after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "music/files.h"
#include "music/format.h"
#include "music/hash.h"
#include "plugin/github.h"
#include "plugin/install.h"
#include "plugin/secrets.h"
#include "plugin/zip.h"
#include "plugin_fixture.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::plugin {
namespace {

namespace fs = std::filesystem;
using testkit::MakeZip;
using testkit::ZipEntry;

// Makes the parent folders first, so a test can write into a plug-in or data folder that doesn't
// exist yet.
Error Write(const fs::path& file, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(file.parent_path());
  return writeAtomic(file, text, mode);
}

// The process argument is put in as raw JSON, so it can be false or a list such as ["ffmpeg"]. The
// other two are put in quotes and must not need escaping.
std::string ManifestText(const std::string& id, const std::string& version, const std::string& process = "false") {
  return R"({"id":")" + id + R"(","version":")" + version + R"(","permissions":{"process":)" + process + "}}";
}

class InstallTest : public testing::PluginFolder {
 protected:
  // Runs after a failed ASSERT too, so a rename hook that refers to a test's locals can't reach
  // the next test.
  void TearDown() override {
    SetInstallRenameHookForTest(nullptr);
    SetPluginLimitsForTest(0, 0);
    PluginFolder::TearDown();
  }

  // A zip of one plug-in under a top folder, as repository archives hold it.
  fs::path Zip(const std::string& name, const std::string& manifest, const std::string& marker = "") {
    const fs::path path = root / name;
    // The marker in index.js later tells which archive the installed files came from.
    MakeZip(path, {{"repo-main/", "", 0755, ZipEntry::Kind::Folder},
                   {"repo-main/plugin.json", manifest},
                   {"repo-main/index.js", "export const marker = '" + marker + "';"}});
    return path;
  }

  // It returns a value, and gtest's ASSERT macros work only in void functions, hence EXPECT. The
  // Pending is moved out to the caller.
  Pending MustOpen(const fs::path& path) {
    auto p = Open(path, plugins);
    EXPECT_TRUE(p.ok()) << p.error().Message();
    return std::move(*p);
  }

  // Gives the whole text of index.js, not just the marker, so callers search in it with find.
  std::string Marker(const std::string& id) {
    auto text = readFile(plugins / id / "index.js");
    return text.ok() ? *text : "<missing>";
  }

  // Only installed plug-in folders: no staging folder is left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(plugins)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to be compared with a plain
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(IsNewer, ComparesVersions) {
  struct Case {
    std::string a, b;
    bool want;
  };
  // Parts compare as numbers, so 1.10 is above 1.9, and a missing part counts as zero: 1.2.0 isn't
  // newer than 1.2. A release beats its own beta. Commit hashes have no order, so a hash against a
  // number is newer in both directions, even when it starts with a digit. A leading small v is
  // ignored, but a capital V is not: V1.0 counts as newer than 1.0.
  const std::vector<Case> cases = {
      {"1.10", "1.9", true},       {"1.2.0", "1.2", false},        {"2.0-beta", "1.0", true},
      {"1.0", "1.0", false},       {"3", "2.9.9", true},           {"v1.2", "1.2", false},
      {"1.0", "2.0-beta", false},  {"2.0", "2.0-beta", true},      {"2.0-beta", "2.0", false},
      {"abc123def456", "1.0", true}, {"1.0", "abc123def456", true}, {"1a2b3c4d5e6f", "2.0", true},
      {"2.0", "1a2b3c4d5e6f", true}, {"0.9", "v1.0", false},        {"V1.0", "1.0", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNewer(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST_F(InstallTest, OpensAndInstallsFromAZipOrAFolder) {
  Pending p = MustOpen(Zip("x.zip", ManifestText("x", "1.0"), "one"));
  EXPECT_EQ(p.Manifest.ID, "x");
  EXPECT_EQ(p.Version, "1.0");
  EXPECT_EQ(p.Path, root / "x.zip");
  EXPECT_TRUE(p.Repo.empty());
  // An Error is true on failure, so ASSERT_FALSE around a call demands success.
  ASSERT_FALSE(p.Install(plugins, data));
  EXPECT_EQ(Entries(), std::vector<std::string>{"x"});
  EXPECT_NE(Marker("x").find("one"), std::string::npos);
  // A plug-in from disk has neither repository nor registry, so no origin is recorded for it.
  EXPECT_FALSE(fs::exists(plugins / "x/.origin.json"));

  // A folder with plugin.json at its top, installed over the one from disk.
  const fs::path folder = root / "src";
  ASSERT_FALSE(Write(folder / "plugin.json", ManifestText("x", "1.1")));
  ASSERT_FALSE(writeAtomic(folder / "index.js", "export const marker = 'two';"));
  // The folder brings an origin file of its own. If it were copied along, a plug-in could claim
  // any repository as its source, so it must be gone after the install.
  ASSERT_FALSE(writeAtomic(folder / ".origin.json", R"({"repo":"evil/x"})"));
  Pending q = MustOpen(folder);
  // Neither install has an origin, so the second may replace the first.
  ASSERT_FALSE(q.Install(plugins, data));
  EXPECT_NE(Marker("x").find("two"), std::string::npos);
  EXPECT_FALSE(fs::exists(plugins / "x/.origin.json"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"x"});
}

TEST_F(InstallTest, RefusedArchivesLeaveThePluginsFolderUntouched) {
  Pending installed = MustOpen(Zip("x.zip", ManifestText("x", "1.0"), "kept"));
  ASSERT_FALSE(installed.Install(plugins, data));
  // Allows five files, so the six entries made below are one too many.
  SetPluginLimitsForTest(5, 0);
  std::vector<ZipEntry> many;
  for (int i = 0; i < 6; ++i) many.push_back({"f" + std::to_string(i), ""});
  struct Case {
    std::string name;
    std::vector<ZipEntry> entries;
    std::string want;
  };
  // The archives that carry a full manifest for x give version 2.0, so one that slipped through
  // would replace the kept marker. two.zip has two folders at its top and so no single one to look
  // in, and a top folder whose name starts with a dot isn't searched for plugin.json.
  const std::vector<Case> cases = {
      {"climb.zip", {{"plugin.json", ManifestText("x", "2.0")}, {"../escape.js", "x"}}, "climb.zip: a file outside the plugin: ../escape.js"},
      {"link.zip", {{"plugin.json", ManifestText("x", "2.0")}, {"index.js", "/etc/passwd", 0777, ZipEntry::Kind::Link}}, "link.zip: a link in the plugin: index.js"},
      {"many.zip", many, "many.zip: too many files"},
      {"two.zip", {{"a/plugin.json", "{}"}, {"b/plugin.json", "{}"}}, "two.zip: it has no plugin.json at its top: it isn't a plugin"},
      {"hidden.zip", {{".top/plugin.json", ManifestText("x", "2.0")}}, "hidden.zip: it has no plugin.json at its top: it isn't a plugin"},
      {"local.zip", {{"plugin.json", ManifestText("local", "1")}, {"index.js", ""}}, "local.zip: a plugin can't be called \"local\""},
  };
  for (const Case& c : cases) {
    MakeZip(root / c.name, c.entries);
    auto p = Open(root / c.name, plugins);
    ASSERT_FALSE(p.ok()) << c.name;
    EXPECT_EQ(p.error().Message(), c.want);
    EXPECT_EQ(Entries(), std::vector<std::string>{"x"}) << c.name;
    EXPECT_NE(Marker("x").find("kept"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "escape.js"));
  }
  // A path that doesn't exist reports the system's own error text.
  EXPECT_TRUE(Open(root / "missing.zip", plugins).error().Message().find("No such file") != std::string::npos);
}

TEST_F(InstallTest, OriginsDecideWhoMayReplaceWhom) {
  // Sets the origin on the Pending by hand. The marker joins repository, registry and version, so
  // the last check can tell which install won.
  auto install = [&](const std::string& repo, const std::string& registry, const std::string& version) {
    Pending p = MustOpen(Zip("x.zip", ManifestText("x", version), repo + registry + version));
    p.Repo = repo;
    p.registry = registry;
    p.Version = version;
    return p.Install(plugins, data);
  };
  ASSERT_FALSE(install("o/x", "", "v1"));
  // An empty registry is left out of the file, not written as an empty string.
  EXPECT_EQ(*readFile(plugins / "x/.origin.json"), R"({"repo":"o/x","version":"v1"})");
  struct stat st {};
  ::stat((plugins / "x/.origin.json").c_str(), &st);
  // The mask drops the file type bits and leaves only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(OriginOf(**Plugin::Load(plugins / "x", data))->Repo, "o/x");

  EXPECT_FALSE(install("o/x", "", "v2"));  // the same repository updates
  EXPECT_EQ(install("other/x", "", "v3").Message(), "a plugin called x is already installed");
  // An install from disk can't replace one that came from a repository.
  EXPECT_EQ(install("", "", "v3").Message(), "a plugin called x is already installed");
  // The registry may take over from a repository only with a newer version: v2 is already
  // installed, so v2 is refused and v2.1 below goes through.
  EXPECT_EQ(install("", std::string(kOfficialRegistry), "v2").Message(),
            Sprintf("can't update the plugin in %s to %s", (plugins / "x").string(), "v2"));
  EXPECT_FALSE(install("", std::string(kOfficialRegistry), "v2.1"));  // a newer registry version replaces any origin
  EXPECT_EQ(ReadOrigin(plugins / "x").Registry, kOfficialRegistry);
  // Now the registry owns x, so the first repository is refused as well, whatever its version.
  EXPECT_EQ(install("o/x", "", "v9").Message(), "a plugin called x is already installed");
  EXPECT_NE(Marker("x").find("v2.1"), std::string::npos);
  EXPECT_EQ(Entries(), std::vector<std::string>{"x"});
}

TEST_F(InstallTest, AFailedSwapRollsBack) {
  Pending first = MustOpen(Zip("x.zip", ManifestText("x", "1.0"), "old"));
  ASSERT_FALSE(first.Install(plugins, data));

  int renames = 0;
  SetInstallRenameHookForTest([&](const fs::path& from, const fs::path& to) {
    // Install renames in a fixed order: the first call moves the old folder aside, the second puts
    // the new one in place. Only the second fails here, so the third, which brings the old folder
    // back, really runs.
    if (++renames == 2) return EACCES;  // the new folder cannot go in place
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  });
  Pending next = MustOpen(Zip("x.zip", ManifestText("x", "2.0"), "new"));
  const Error err = next.Install(plugins, data);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("Permission denied"), std::string::npos) << err.Message();
  // The old files are back in place, and the staging folder is gone.
  EXPECT_NE(Marker("x").find("old"), std::string::npos);
  EXPECT_EQ(Entries(), std::vector<std::string>{"x"});

  // When the old folder cannot come back either, it waits in the kept
  // staging folder.
  renames = 0;
  SetInstallRenameHookForTest([&](const fs::path& from, const fs::path& to) {
    // From the second call on everything fails, so both the swap and the way back are blocked, and
    // only the move aside has happened.
    if (++renames >= 2) return EIO;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  });
  Pending again = MustOpen(Zip("x.zip", ManifestText("x", "3.0"), "newer"));
  // Noted before Install, because the error text must name this very folder.
  const fs::path staging = again.tmp;
  const Error both = again.Install(plugins, data);
  // The message holds both failures: the swap first, then on a new line the restore, with the path
  // where the user's old plug-in can be found.
  EXPECT_NE(both.Message().find("\nrestoring the plugin from " + (staging / "replaced").string()), std::string::npos)
      << both.Message();
  EXPECT_FALSE(fs::exists(plugins / "x"));
  EXPECT_NE(readFile(staging / "replaced/index.js")->find("old"), std::string::npos);
}

TEST_F(InstallTest, GrantSurvivesOnlyTheSameOriginAndPrograms) {
  // The version stays 1 throughout. The same repository may install again without a newer one, so
  // only the programs change between calls.
  auto install = [&](const std::string& repo, const std::string& process) {
    Pending p = MustOpen(Zip("x.zip", ManifestText("x", "1", process)));
    p.Repo = repo;
    return p.Install(plugins, data);
  };
  // Writes the grant directly into the data folder. An ASSERT inside a lambda leaves only the
  // lambda, not the test.
  auto grant = [&] { ASSERT_FALSE(Write(data / "x/granted.json", "true", 0600)); };
  auto granted = [&] {
    auto text = readFile(data / "x/granted.json");
    return text.ok() && *text == "true";
  };

  grant();
  ASSERT_FALSE(install("o/x", R"(["ffmpeg"])"));
  EXPECT_FALSE(granted()) << "a grant left from an earlier plug-in of that id";
  grant();
  ASSERT_FALSE(install("o/x", R"(["ffmpeg"])"));
  EXPECT_TRUE(granted());
  ASSERT_FALSE(install("o/x", R"(["ffmpeg","yt-*"])"));
  EXPECT_FALSE(granted()) << "more programs";
  grant();
  // The grant was given for ffmpeg and yt-*, and yt-* alone asks for nothing beyond that, so it
  // holds.
  ASSERT_FALSE(install("o/x", R"(["yt-*"])"));
  EXPECT_TRUE(granted()) << "fewer programs";
  ASSERT_FALSE(install("", std::string("false")).Message().empty());  // another origin is refused outright
  // The programs are the same as in the installed plug-in, and version 5 is newer than 1, so the
  // registry may replace it. The grant then goes for the change of origin alone.
  Pending reg = MustOpen(Zip("x.zip", ManifestText("x", "5", R"(["yt-*"])")));
  reg.registry = std::string(kOfficialRegistry);
  reg.Version = "5";
  ASSERT_FALSE(reg.Install(plugins, data));
  EXPECT_FALSE(granted()) << "another origin";
}

TEST_F(InstallTest, DataBelongsToOneOriginAndIsSetAsideForAnother) {
  auto install = [&](const std::string& repo) {
    Pending p = MustOpen(Zip("x.zip", ManifestText("x", "1")));
    p.Repo = repo;
    return p.Install(plugins, data);
  };
  // Removes the plug-in's folder but leaves its data, which is what the next install finds.
  auto remove = [&] {
    auto loaded = Plugin::Load(plugins / "x", data);
    ASSERT_TRUE(loaded.ok());
    ASSERT_FALSE(Remove(**loaded, nullptr));
  };
  auto asideCount = [&] {
    std::error_code ec;
    // The folder for data set aside may not exist until something is put there, and iterating over
    // a missing folder would throw.
    if (!fs::exists(SetAsideData(data), ec)) return 0;
    return static_cast<int>(std::distance(fs::directory_iterator(SetAsideData(data)), fs::directory_iterator()));
  };

  ASSERT_FALSE(install("a/x"));
  ASSERT_FALSE(Write(data / "x/settings.json", R"({"token":"secret of a/x"})", 0600));
  remove();
  ASSERT_FALSE(install("a/x"));  // the same origin finds its settings again
  EXPECT_EQ(*readFile(data / "x/settings.json"), R"({"token":"secret of a/x"})");
  EXPECT_EQ(asideCount(), 0);

  remove();
  // This isn't refused as a replacement, because x was removed first. Only the data left behind
  // still belongs to a/x.
  ASSERT_FALSE(install("b/x"));  // another origin starts empty
  EXPECT_FALSE(fs::exists(data / "x/settings.json"));
  ASSERT_EQ(asideCount(), 1);
  // The count above is one, so the first entry is the only one.
  const fs::path kept = fs::directory_iterator(SetAsideData(data))->path();
  EXPECT_EQ(*readFile(kept / "settings.json"), R"({"token":"secret of a/x"})");

  // Data written before owners were recorded belongs to no one known.
  remove();
  // Deletes the whole data folder, with anything in it that tells its owner, and then writes a
  // lone storage file as older data would look.
  fs::remove_all(data / "x");
  ASSERT_FALSE(Write(data / "x/storage.json", R"({"k":1})", 0600));
  ASSERT_FALSE(install("b/x"));
  EXPECT_FALSE(fs::exists(data / "x/storage.json"));
  // Set aside even though b/x was also the last to be installed: without a recorded owner, the
  // data isn't given to anyone.
  EXPECT_EQ(asideCount(), 2);
}

// The keyring outlives every data folder: a new owner of an id must not
// find the secrets of the one before, which stay where they were.
TEST_F(InstallTest, KeyringSecretsBelongToOneOrigin) {
  // Stands in for the keyring. The test keeps its own pointer to see what is stored, whichever
  // plug-in wrote it.
  auto store = std::make_shared<MemorySecretStore>();
  SetSecretStore(store);
  // A setting of type password is kept in the secret store, which is why its value turns up in
  // Contents below.
  const std::string manifest = R"({"id":"x","version":"1","settings":[{"key":"token","type":"password"}]})";
  auto install = [&](const std::string& repo) {
    Pending p = MustOpen(Zip("x.zip", manifest));
    p.Repo = repo;
    return p.Install(plugins, data);
  };
  auto load = [&] {
    auto loaded = Plugin::Load(plugins / "x", data);
    EXPECT_TRUE(loaded.ok());
    return loaded.ok() ? *loaded : nullptr;
  };

  ASSERT_FALSE(install("a/x"));
  auto first = load();
  ASSERT_FALSE(first->SetSetting("token", "secret of a/x"));
  ASSERT_FALSE(Remove(*first, nullptr));
  // The same origin gets its data folder back and with it finds the secret again.
  ASSERT_FALSE(install("a/x"));
  auto again = load();
  EXPECT_EQ(again->Setting("token"), "secret of a/x");
  ASSERT_FALSE(Remove(*again, nullptr));

  ASSERT_FALSE(install("b/x"));
  auto other = load();
  EXPECT_EQ(other->Setting("token"), "");
  ASSERT_FALSE(other->SetSetting("token", "secret of b/x"));
  std::vector<std::string> kept;
  for (const auto& [key, value] : store->Contents()) kept.push_back(value);
  // Two entries mean that b/x wrote under a name of its own. With a shared name its value would
  // have replaced the first one.
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_NE(std::find(kept.begin(), kept.end(), "secret of a/x"), kept.end());
  SetSecretStore(nullptr);
}

// Whether a reinstalled id reads the secret saved before its removal, by
// where each install came from: only the same repository, or the same
// registry, finds it; the secret of another origin stays in the keyring.
TEST_F(InstallTest, AReinstallReadsTheSecretOfItsOwnOriginOnly) {
  struct from {
    std::string repo, registry;
  };
  const from github{"a/x", ""}, otherGithub{"b/x", ""}, registry{"", std::string(kOfficialRegistry)},
      disk{"", ""};
  // In each case the plug-in is installed from first, given a secret, removed, and installed from
  // second. Two installs from disk have no origin to tell them apart and count as the same one.
  const struct {
    const char* name;
    from first, second;
    bool reads;
  } cases[] = {
      {"same repository", github, github, true},
      {"another repository", github, otherGithub, false},
      {"same registry", registry, registry, true},
      {"registry, then GitHub", registry, github, false},
      {"GitHub, then registry", github, registry, false},
      {"GitHub, then a folder", github, disk, false},
      {"a folder, then GitHub", disk, github, false},
      {"registry, then a folder", registry, disk, false},
      {"a folder, then a folder", disk, disk, true},
  };
  const std::string manifest = R"({"id":"x","version":"1","settings":[{"key":"token","type":"password"}]})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty start: a data folder or store left from the case before would
    // decide who owns the secret.
    fs::remove_all(plugins);
    fs::remove_all(data);
    auto store = std::make_shared<MemorySecretStore>();
    SetSecretStore(store);
    auto install = [&](const from& f) {
      Pending p = MustOpen(Zip("x.zip", manifest));
      p.Repo = f.repo;
      p.registry = f.registry;
      return p.Install(plugins, data);
    };
    ASSERT_FALSE(install(c.first));
    auto before = Plugin::Load(plugins / "x", data);
    ASSERT_TRUE(before.ok());
    ASSERT_FALSE((*before)->SetSetting("token", "kept"));
    // Without the removal, several of the second installs would be refused as replacements, and
    // the question of the secret would never come up.
    ASSERT_FALSE(Remove(**before, nullptr));
    ASSERT_FALSE(install(c.second));
    auto after = Plugin::Load(plugins / "x", data);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ((*after)->Setting("token"), c.reads ? "kept" : "");
    // Nothing is ever deleted: the secret is still in the store.
    ASSERT_EQ(store->Contents().size(), 1u);
    EXPECT_EQ(store->Contents().begin()->second, "kept");
    SetSecretStore(nullptr);
  }
}

// Secrets kept under the bare id, before each data folder named its own,
// move under the folder's name when the plug-in loads; a plug-in with no
// data folder never reads them, and its first secret goes elsewhere.
TEST_F(InstallTest, SecretsUnderTheBareIdMoveToTheFolderThatOwnsThem) {
  auto store = std::make_shared<MemorySecretStore>();
  SetSecretStore(store);
  const std::string manifest =
      R"({"id":"x","version":"1","settings":[{"key":"token","type":"password"},{"key":"pin","type":"password"}]})";
  // The files go straight into the plugins folder without Install, so no origin is recorded and no
  // data folder is prepared.
  ASSERT_FALSE(Write(plugins / "x/plugin.json", manifest));
  ASSERT_FALSE(Write(plugins / "x/index.js", "export const home = () => ({});\n"));
  auto load = [&] {
    auto loaded = Plugin::Load(plugins / "x", data);
    EXPECT_TRUE(loaded.ok());
    return loaded.ok() ? *loaded : nullptr;
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& [key, value] : store->Contents()) out.push_back(key);
    return out;
  };

  // Another plug-in's secret under the bare id, and no data folder here.
  ASSERT_FALSE(store->Write("plugin/x/token", "not yours"));
  auto stranger = load();
  EXPECT_EQ(stranger->Setting("token"), "");
  // The first secret saved by a plug-in with no data folder. It must get a new name and not land
  // next to the one under the bare id.
  ASSERT_FALSE(stranger->SetSetting("pin", "1234"));
  auto left = store->Read("plugin/x/token");
  // Read can fail, or succeed and find nothing, so both layers are checked before the value is
  // used.
  ASSERT_TRUE(left && *left);
  EXPECT_EQ(**left, "not yours");
  // Every load() makes a new plug-in object, so the pin is found again from what was stored and
  // not from the object that set it. The foreign token stays invisible even now.
  EXPECT_EQ(load()->Setting("pin"), "1234");
  EXPECT_EQ(load()->Setting("token"), "");
  // Clears the data for the next part, which sets up a folder of its own.
  fs::remove_all(data / "x");
  SetSecretStore(nullptr);

  // A folder from before: its bare secrets are read once and moved.
  store = std::make_shared<MemorySecretStore>();
  SetSecretStore(store);
  // A data folder with settings but without kSecretsFile is what marks the bare secrets as this
  // plug-in's own.
  ASSERT_FALSE(Write(data / "x/settings.json", "{}"));
  ASSERT_FALSE(store->Write("plugin/x/token", "mine"));
  auto old = load();
  EXPECT_EQ(old->Setting("token"), "mine");
  ASSERT_TRUE(fs::exists(data / "x" / kSecretsFile));
  const std::vector<std::string> moved = names();
  // One entry, so the secret was moved and not copied. Its new name still starts with plugin/x/
  // but is no longer the bare one.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_NE(moved[0], "plugin/x/token");
  EXPECT_TRUE(moved[0].starts_with("plugin/x/"));
  EXPECT_EQ(load()->Setting("token"), "mine");
  // A second load finds the name already chosen and leaves the store as it was.
  EXPECT_EQ(names(), moved);

  // A folder that cannot take the name keeps reading where they were.
  fs::remove(data / "x" / kSecretsFile);
  fs::remove_all(data / "x");
  store = std::make_shared<MemorySecretStore>();
  SetSecretStore(store);
  ASSERT_FALSE(Write(data / "x/settings.json", "{}"));
  // Writing the file fails while a folder has its name. The secret must then stay under the bare
  // id, because a new name that couldn't be recorded would be lost at the next load.
  fs::create_directory(data / "x" / kSecretsFile);  // a folder where the file would go
  ASSERT_FALSE(store->Write("plugin/x/token", "still mine"));
  EXPECT_EQ(load()->Setting("token"), "still mine");
  EXPECT_EQ(names(), std::vector<std::string>{"plugin/x/token"});
  SetSecretStore(nullptr);
}

TEST_F(InstallTest, RegistryUpdatesInPlaceOnlyWhenTheyFit) {
  Pending base = MustOpen(Zip("x.zip", ManifestText("x", "1.0"), "old"));
  base.registry = std::string(kOfficialRegistry);
  base.Version = "1.0";
  ASSERT_FALSE(base.Install(plugins, data));
  // InstallRegistryUpdate is given the loaded plug-in it is to replace, so the current one is
  // loaded first.
  auto installed = Plugin::Load(plugins / "x", data);
  ASSERT_TRUE(installed.ok()) << installed.error().Message();

  // Same id and a newer version, but from another registry, so it doesn't fit the installed
  // plug-in and is refused.
  Pending foreign = MustOpen(Zip("x.zip", ManifestText("x", "2.0")));
  foreign.registry = "someone/else";
  foreign.Version = "2.0";
  EXPECT_EQ(foreign.InstallRegistryUpdate(plugins, data, **installed).Message(),
            Sprintf("can't replace %s with plugin %s", (plugins / "x").string(), "x"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"x"});

  Pending update = MustOpen(Zip("x.zip", ManifestText("x", "2.0"), "new"));
  update.registry = std::string(kOfficialRegistry);
  update.Version = "2.0";
  ASSERT_FALSE(update.InstallRegistryUpdate(plugins, data, **installed));
  EXPECT_NE(Marker("x").find("new"), std::string::npos);
  // The recorded version has to follow the update, since later installs from the registry are
  // compared with it.
  EXPECT_EQ(ReadOrigin(plugins / "x").Version, "2.0");
}

TEST_F(InstallTest, InstallsOfOneIdTakeTurns) {
  std::vector<Pending> ps;
  // All four are opened before any thread starts, each from its own zip, so only the installs run
  // at the same time.
  for (int i = 0; i < 4; ++i) ps.push_back(MustOpen(Zip("x" + std::to_string(i) + ".zip", ManifestText("x", "1"), std::to_string(i))));
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes to its own element and no lock is needed.
  std::vector<Error> errs(ps.size());
  // The index is captured by value, because the loop changes i while the threads run.
  for (size_t i = 0; i < ps.size(); ++i) threads.emplace_back([&, i] { errs[i] = ps[i].Install(plugins, data); });
  for (auto& t : threads) t.join();
  for (const Error& e : errs) EXPECT_FALSE(e) << e.Message();
  // Any of the four may come last, so the test asks only for one complete plug-in and no
  // leftovers, not for a certain marker.
  EXPECT_EQ(Entries(), std::vector<std::string>{"x"});
  EXPECT_TRUE(fs::exists(plugins / "x/plugin.json"));
}

TEST_F(InstallTest, SmallOperationsOfAnInstalledPlugin) {
  Pending p = MustOpen(Zip("x.zip", R"({"id":"x","icon":"img/icon one.png"})"));
  ASSERT_FALSE(p.Install(plugins, data));
  ASSERT_FALSE(Write(plugins / "x/img/icon one.png", "PNG"));
  auto plugin = Plugin::Load(plugins / "x", data);
  ASSERT_TRUE(plugin.ok()) << plugin.error().Message();
  EXPECT_FALSE(OriginOf(**plugin).has_value());
  // The space in the file name has to be escaped as %20 to make a valid file address.
  EXPECT_EQ(Icon(**plugin), "file://" + (plugins / "x/img/icon%20one.png").string());
  auto again = Reloaded(**plugin, data);
  ASSERT_TRUE(again.ok()) << again.error().Message();

  fs::path trashed;
  // The callback is given the plug-in's folder to put in the trash. When it fails, Remove still
  // succeeds and the folder is gone all the same.
  ASSERT_FALSE(Remove(**again, [&](const fs::path& dir) {
    trashed = dir;
    return Error::New("no trash here");
  }));
  EXPECT_EQ(trashed, plugins / "x");
  EXPECT_FALSE(fs::exists(plugins / "x"));
}

// Sends the GitHub requests to a local HTTPS server under a test host name. The token variables
// are cleared and the token program is set to a path that doesn't exist, so a login on the
// developer's machine can't change the results.
class GitHubInstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    ::unsetenv("GITHUB_TOKEN");
    ::unsetenv("GH_TOKEN");
    SetTokenProgramForTest("/nonexistent/gh", std::chrono::milliseconds(0));
    // Comes after the sources of a token have been taken away, so that looking for one again finds
    // nothing.
    ResetGitHubTokenForTest();
    SetGitHubApiForTest(server.DefaultPortUrl("", "api.github.test"));
  }
  // Undoes this fixture's own settings first, then lets the base class reset the rest.
  void TearDown() override {
    SetGitHubApiForTest("");
    SetTokenProgramForTest({}, std::chrono::milliseconds(0));
    InstallTest::TearDown();
  }
  testkit::LoopbackServer server{testkit::LoopbackServer::Scheme::Https, {"api.github.test"}};
};

TEST_F(GitHubInstallTest, FetchesTheNewestReleaseOrCommit) {
  // The manifest says 0.0.1 on purpose: the release tag v1.0 must win as the version of a fetched
  // plug-in.
  const std::string zip = *readFile(Zip("x.zip", ManifestText("x", "0.0.1"), "released"));
  server.Serve("/repos/o/x/releases/latest",
               R"({"tag_name":"v1.0","zipball_url":")" + server.DefaultPortUrl("/repos/o/x/zipball/v1.0", "api.github.test") +
                   R"(","assets":[]})",
               "application/json");
  server.Serve("/repos/o/x/zipball/v1.0", zip);
  auto p = Fetch("o/x", plugins);
  ASSERT_TRUE(p.ok()) << p.error().Message();
  EXPECT_EQ(p->Repo, "o/x");
  EXPECT_EQ(p->Version, "v1.0");
  ASSERT_FALSE(p->Install(plugins, data));
  EXPECT_EQ(ReadOrigin(plugins / "x").Version, "v1.0");

  // With no release to be found, Fetch falls back to the newest commit. The archive is asked for
  // by the full hash, while the version keeps its first 12 characters: abcdef0123456789 becomes
  // abcdef012345.
  server.Fail("/repos/o/y/releases/latest", 404);
  server.Serve("/repos/o/y/commits/HEAD", R"({"sha":"abcdef0123456789"})", "application/json");
  server.Serve("/repos/o/y/zipball/abcdef0123456789", *readFile(Zip("y.zip", ManifestText("y", ""))));
  auto c = Fetch("o/y", plugins);
  ASSERT_TRUE(c.ok()) << c.error().Message();
  EXPECT_EQ(c->Version, "abcdef012345");
  ASSERT_FALSE(c->Install(plugins, data));
  EXPECT_EQ(ReadOrigin(plugins / "y").Version, "abcdef012345");

  // The release is the same, but its archive is now broken. The error names the repository, and
  // the last check shows that both installed plug-ins stay and no staging folder is left.
  server.Serve("/repos/o/x/zipball/v1.0", "not a zip");
  auto bad = Fetch("o/x", plugins);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().Message().starts_with("unpacking o/x: ")) << bad.error().Message();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace vozo::plugin

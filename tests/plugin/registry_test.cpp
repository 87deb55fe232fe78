/*
 * Follows the plug-in registry from index text to installed plug-in: reading or refusing an index,
 * choosing between its two addresses, and checking a downloaded archive against its listing. Entry
 * and Index build the JSON text, which goes straight to the parser or is served by a
 * LoopbackServer. The fetch tests point the registry addresses at that server, while the install
 * tests put its address into each entry's download URL. The registry addresses and the app version
 * are shared by the whole process, so the fixtures put them back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "music/files.h"
#include "music/hash.h"
#include "music/json.h"
#include "plugin/plugin.h"
#include "plugin/registry.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::plugin {
namespace {

namespace fs = std::filesystem;
using testkit::LoopbackServer;

// It has the form of a SHA-256 in hex, which is all the parser checks. Tests that download compute
// the true digest instead. The parentheses matter: with braces this would be a string of two
// characters.
const std::string kDigest(64, 'a');

// One entry as JSON text; `extra` replaces or adds members.
std::string Entry(const std::string& id, const std::string& extra = "") {
  // Inner lists of a name and a value become object members, while the list with one string stays
  // an array, so network is ["api.example.test"].
  json::Value e = {{"id", id},
                   {"name", "Name " + id},
                   {"version", "1.0.0"},
                   {"description", "A source"},
                   {"category", "global"},
                   {"downloadUrl", "https://example.test/" + id + ".zip"},
                   {"sha256", kDigest},
                   {"size", 10},
                   {"permissions", {{"network", {"api.example.test"}}, {"process", false}}}};
  // The update is shallow: an extra "permissions" replaces the whole object, network included. A
  // name in other letter case, such as "SHA256", is a different member here and is added beside
  // "sha256".
  if (!extra.empty()) e.update(json::Value::parse(extra));
  return e.dump();
}

// Entries are joined as text, so duplicates and bad ones reach the parser untouched. `head` holds
// one or more members without a trailing comma and can't be empty, as a comma follows it.
std::string Index(const std::vector<std::string>& entries, const std::string& head = R"("schemaVersion": 1)") {
  std::string list;
  for (const std::string& e : entries) list += (list.empty() ? "" : ",") + e;
  return "{" + head + R"(, "releaseTag": "r1", "updatedAt": "2026-12-01T10:00:00Z", "plugins": [)" + list + "]}";
}

// b.one stays ahead of A_two, so entries keep the index's order and aren't sorted. The second
// entry carries both "sha256" and "SHA256", and the value under the latter is expected.
TEST(RegistryParse, ValidIndexKeepsEntriesInOrder) {
  auto reg = parseRegistry(Index({Entry("b.one", R"({"minAppVersion": "0.2", "navigationCount": 3})"),
                                  Entry("A_two", R"({"SHA256": ")" + std::string(64, 'F') + R"("})")}));
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  EXPECT_EQ(reg->SchemaVersion, 1);
  EXPECT_EQ(reg->ReleaseTag, "r1");
  EXPECT_EQ(reg->UpdatedAt, "2026-12-01T10:00:00Z");
  ASSERT_EQ(reg->Plugins.size(), 2u);
  EXPECT_EQ(reg->Plugins[0].ID, "b.one");
  EXPECT_EQ(reg->Plugins[0].MinAppVersion, "0.2");
  EXPECT_EQ(reg->Plugins[0].NavigationCount, 3);
  ASSERT_TRUE(reg->Plugins[0].Permissions);
  EXPECT_EQ(reg->Plugins[0].Permissions->Network, std::vector<std::string>{"api.example.test"});
  EXPECT_FALSE(reg->Plugins[0].Permissions->Process.Any());
  EXPECT_EQ(reg->Plugins[1].SHA256, std::string(64, 'F'));

  // An empty list is a valid index, unlike the null or missing list refused in the next test.
  auto empty = parseRegistry(R"({"schemaVersion": 1, "plugins": []})");
  ASSERT_TRUE(empty.ok()) << empty.error().Message();
  EXPECT_TRUE(empty->Plugins.empty());
}

// A single bad entry refuses everything, good entries included, so a caller never gets part of an
// index.
TEST(RegistryParse, RefusesTheWholeIndex) {
  const std::string bad = "invalid or unsupported plugin registry";
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  // Ids are compared without regard to letter case: "One" after "one" is the duplicate, and it is
  // the later one that the message names. The two digest cases fail for different reasons: the
  // first is one character short, the second has the right length of 64 but starts with g.
  const std::vector<Case> cases = {
      {"schema 2", Index({Entry("a")}, R"("schemaVersion": 2)"), bad},
      {"no schema", R"({"plugins": []})", bad},
      {"plugins null", R"({"schemaVersion": 1, "plugins": null})", bad},
      {"plugins missing", R"({"schemaVersion": 1})", bad},
      {"schema as text", R"({"schemaVersion": "1", "plugins": []})", "json: field schemaVersion"},
      {"time not RFC 3339", R"({"schemaVersion": 1, "updatedAt": "yesterday", "plugins": []})", "updatedAt"},
      {"size as text", Index({Entry("a", R"({"size": "10"})")}), "json: field"},
      {"process as text", Index({Entry("a", R"({"permissions": {"process": "sh"}})")}), "process"},
      {"not JSON", "{", ""},
      {"bad id", Index({Entry("-a")}), R"(invalid or duplicate plugin registry entry "-a")"},
      {"id with slash", Index({Entry("a/../b")}), R"(invalid or duplicate plugin registry entry "a/../b")"},
      {"id with space", Index({Entry("a b")}), R"(invalid or duplicate plugin registry entry "a b")"},
      {"empty id", Index({Entry("")}), R"(invalid or duplicate plugin registry entry "")"},
      {"non-ASCII id", Index({Entry("caf\u00e9")}), "invalid or duplicate plugin registry entry"},
      {"reserved id", Index({Entry("LOCAL")}), R"(invalid or duplicate plugin registry entry "LOCAL")"},
      {"duplicate by case", Index({Entry("one"), Entry("One")}), R"(invalid or duplicate plugin registry entry "One")"},
      {"no name", Index({Entry("a", R"({"name": ""})")}), R"(invalid or duplicate plugin registry entry "a")"},
      {"no version", Index({Entry("a", R"({"version": null})")}), R"(invalid or duplicate plugin registry entry "a")"},
      {"http address", Index({Entry("a", R"({"downloadUrl": "http://example.test/a.zip"})")}),
       R"(invalid download URL for plugin "a")"},
      {"user in address", Index({Entry("a", R"({"downloadUrl": "https://me@example.test/a.zip"})")}),
       R"(invalid download URL for plugin "a")"},
      {"user and password", Index({Entry("a", R"({"downloadUrl": "https://me:pw@example.test/a.zip"})")}),
       R"(invalid download URL for plugin "a")"},
      {"no address", Index({Entry("a", R"({"downloadUrl": ""})")}), R"(invalid download URL for plugin "a")"},
      {"digest 63", Index({Entry("a", R"({"sha256": ")" + std::string(63, 'a') + R"("})")}),
       R"(invalid SHA-256 for plugin "a")"},
      {"digest not hex", Index({Entry("a", R"({"sha256": "g)" + std::string(63, 'a') + R"("})")}),
       R"(invalid SHA-256 for plugin "a")"},
  };
  for (const Case& c : cases) {
    auto reg = parseRegistry(c.text);
    ASSERT_FALSE(reg.ok()) << c.name;
    // For text that isn't JSON the wording is the JSON reader's own, so being refused is enough.
    if (c.error.empty()) continue;
    EXPECT_NE(reg.error().Message().find(c.error), std::string::npos) << c.name << ": " << reg.error().Message();
  }
}

// Members unknown to this app are skipped, so an index can gain fields under schema 1 without
// being refused.
TEST(RegistryParse, NamesAnyLetterCaseAndIgnoresUnknownMembers) {
  auto reg = parseRegistry(R"({"SCHEMAVERSION": 1, "extra": {"x": 1}, "Plugins": [)" +
                           Entry("a", R"({"futureField": [1, 2]})") + "]}");
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  EXPECT_EQ(reg->Plugins.size(), 1u);
}

TEST(RegistryArchive, DigestAndVerify) {
  const fs::path file = fs::temp_directory_path() / ("vozo-reg-" + randomHex(6) + ".zip");
  const std::string data = "PK archive bytes";
  ASSERT_FALSE(writeAtomic(file, data, 0600));
  RegistryEntry entry;
  entry.ID = "a";
  entry.DownloadURL = "https://example.test/a.zip";
  std::string hex = sha256Hex(data);
  // Turns the digest to upper case to show that the letter case of the listing doesn't matter. The
  // cast is needed because toupper is undefined for negative char values.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  entry.SHA256 = hex;
  auto digest = archiveDigest(entry);
  ASSERT_TRUE(digest.ok()) << digest.error().Message();
  EXPECT_FALSE(verifyRegistryArchive(file, *digest));

  // One more byte in the same file is enough to change the digest, while the expected one stays as
  // it was.
  ASSERT_FALSE(writeAtomic(file, data + "!", 0600));
  Error err = verifyRegistryArchive(file, *digest);
  EXPECT_EQ(err, ErrArchiveDigest());
  EXPECT_EQ(err.Message(), "plugin archive SHA-256 does not match the registry");
  fs::remove(file);
  // With the file gone there is nothing to compare, and that must be an error and not a match.
  EXPECT_TRUE(verifyRegistryArchive(file, *digest));
}

TEST(RegistryMatches, QueryAndCategory) {
  RegistryEntry e;
  e.ID = "netsound";
  e.Name = "Net Sound";
  e.Description = "streams from the radio archive";
  e.Category = "global";
  struct Case {
    std::string query, category;
    bool match;
  };
  // The query is trimmed and compared without letter case, and it also finds the category's text.
  // "sound net" matches because name and id are searched as one text, "net sound netsound". The
  // category filter is stricter: it is compared exactly, so "Global" finds nothing, and an empty
  // one lets every entry through.
  const std::vector<Case> cases = {
      {"", "", true},
      {"   ", "global", true},
      {"  RADIO ", "", true},
      {"sound net", "", true},  // the end of the name and the start of the id
      {"global", "", true},
      {"podcast", "", false},
      {"radio", "domestic", false},
      {"", "domestic", false},
      {"", "Global", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.Matches(c.query, c.category), c.match) << "query " << c.query << " category " << c.category;
  }
}

// The two index addresses on one HTTPS loopback server.
class RegistryFetchTest : public ::testing::Test {
 protected:
  // One server answers for both host names, so the handlers and the request log can tell by host
  // which address was asked.
  RegistryFetchTest() : server(LoopbackServer::Scheme::Https, {"cdn.registry.test", "raw.registry.test"}) {}
  void SetUp() override {
    // Only the scheme and host are replaced. The index path is added by the code under test, which
    // the first test below checks.
    SetRegistryAddresses(server.DefaultPortUrl("", "cdn.registry.test"),
                         server.DefaultPortUrl("", "raw.registry.test"));
  }
  void TearDown() override {
    // Without this, later tests in the process would be left with the addresses of a server that
    // no longer runs.
    SetRegistryAddresses("https://cdn.jsdelivr.net", "https://raw.githubusercontent.com");
    SetRegistryTimeoutForTest({});
  }

  // The two hosts lay out the same file differently: the first joins the branch to the repository
  // with @, the second gives it a path segment of its own.
  const std::string cdnPath = "/gh/" + std::string(kOfficialRegistry) + "@main/index.json";
  const std::string rawPath = "/" + std::string(kOfficialRegistry) + "/main/index.json";

  // The body is captured by value because the handler runs after this call has returned. Serving
  // the path again replaces the earlier answer, which the fallback test relies on.
  void ServeCdn(std::string body) {
    server.Handle(cdnPath, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    }, "cdn.registry.test");
  }
  void ServeRaw(std::string body) {
    server.Handle(rawPath, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    }, "raw.registry.test");
  }
  void FailCdn(int status) {
    server.Handle(cdnPath, [status](const httplib::Request&, httplib::Response& res) { res.status = status; },
                  "cdn.registry.test");
  }
  void FailRaw(int status) {
    server.Handle(rawPath, [status](const httplib::Request&, httplib::Response& res) { res.status = status; },
                  "raw.registry.test");
  }
  int RawHits() const {
    int n = 0;
    // The comparison adds 1 for a request to the mirror and 0 for one to the first address.
    for (const auto& seen : server.Requests()) n += seen.host == "raw.registry.test";
    return n;
  }

  LoopbackServer server;
};

TEST_F(RegistryFetchTest, AddressesFollowTheRegistryLayout) {
  const auto addresses = RegistryIndexAddresses();
  EXPECT_EQ(addresses[0], server.DefaultPortUrl(cdnPath, "cdn.registry.test"));
  EXPECT_EQ(addresses[1], server.DefaultPortUrl(rawPath, "raw.registry.test"));
}

// Both addresses would give a good index, so the id shows which one was used, and the zero count
// shows that the mirror wasn't asked at all.
TEST_F(RegistryFetchTest, FirstAddressWithEntriesIsTheAnswer) {
  ServeCdn(Index({Entry("from-cdn")}));
  ServeRaw(Index({Entry("from-raw")}));
  auto reg = FetchRegistry();
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  ASSERT_EQ(reg->Plugins.size(), 1u);
  EXPECT_EQ(reg->Plugins[0].ID, "from-cdn");
  EXPECT_EQ(RawHits(), 0);
  // The index request carries no headers of its own (no token).
  EXPECT_FALSE(server.Requests().at(0).HasHeader("Authorization"));
}

// The steps share one server, and an answer set in one step stays until it is replaced, so their
// order matters.
TEST_F(RegistryFetchTest, FallsBackToTheMirror) {
  FailCdn(503);
  ServeRaw(Index({Entry("from-raw")}));
  auto reg = FetchRegistry();
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  ASSERT_EQ(reg->Plugins.size(), 1u);
  EXPECT_EQ(reg->Plugins[0].ID, "from-raw");

  // An empty first index is asked again of the mirror, which wins even empty.
  ServeCdn(Index({}));
  // The tag "raw" tells this empty index from the first address's, which Index() tags "r1".
  ServeRaw(R"({"schemaVersion": 1, "releaseTag": "raw", "plugins": []})");
  reg = FetchRegistry();
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  EXPECT_EQ(reg->ReleaseTag, "raw");

  // An empty first index and a failing mirror: the empty index, no error.
  FailRaw(500);
  // The first address still serves its empty index from the step before, hence the tag "r1". An
  // empty but valid answer counts for more than the mirror's error.
  reg = FetchRegistry();
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  EXPECT_EQ(reg->ReleaseTag, "r1");
  EXPECT_TRUE(reg->Plugins.empty());

  // A failing first address and an empty mirror: the empty index.
  FailCdn(404);
  ServeRaw(Index({}));
  reg = FetchRegistry();
  ASSERT_TRUE(reg.ok()) << reg.error().Message();
  EXPECT_TRUE(reg->Plugins.empty());
}

// The first address fails by its HTTP status and the mirror by its content, and both count as
// failures. The messages are joined by a line break in the order the addresses were asked.
TEST_F(RegistryFetchTest, BothFailingGivesBothErrors) {
  FailCdn(503);
  ServeRaw(Index({Entry("LOCAL")}));
  auto reg = FetchRegistry();
  ASSERT_FALSE(reg.ok());
  const auto addresses = RegistryIndexAddresses();
  EXPECT_EQ(reg.error().Message(), "plugin registry at " + addresses[0] +
                                       " returned 503 Service Unavailable\n"
                                       "invalid or duplicate plugin registry entry \"LOCAL\"");
}

TEST_F(RegistryFetchTest, SizeLimit) {
  std::string exact = R"({"schemaVersion": 1, "plugins": []})";
  // Trailing spaces are still valid JSON, so the text can be padded to exactly the limit. That
  // size passes, and one more space is refused, so the limit itself is allowed.
  exact += std::string(kRegistryLimit - exact.size(), ' ');
  server.Serve("/exact.json", exact, "application/json");
  server.Serve("/over.json", exact + " ", "application/json");
  // Reads a single address directly, so no fallback to the mirror can hide the result.
  auto reg = readRegistry(server.DefaultPortUrl("/exact.json", "cdn.registry.test"));
  EXPECT_TRUE(reg.ok()) << reg.error().Message();
  reg = readRegistry(server.DefaultPortUrl("/over.json", "cdn.registry.test"));
  ASSERT_FALSE(reg.ok());
  EXPECT_EQ(reg.error().Message(), "plugin registry is too large");
}

TEST_F(RegistryFetchTest, HttpsOnly) {
  // An address that isn't https is refused outright, though its host is one the server answers
  // for.
  auto reg = readRegistry("http://cdn.registry.test/index.json");
  ASSERT_FALSE(reg.ok());
  EXPECT_NE(reg.error().Message().find("not https"), std::string::npos) << reg.error().Message();

  LoopbackServer plain(LoopbackServer::Scheme::Http, {"plain.registry.test"});
  plain.Serve("/index.json", Index({Entry("a")}), "application/json");
  // The first request is proper https and only the redirect leads to plain http, so the scheme has
  // to be checked on every hop and not just at the start.
  server.Redirect("/moved.json", plain.Url("/index.json", "plain.registry.test"));
  reg = readRegistry(server.DefaultPortUrl("/moved.json", "cdn.registry.test"));
  ASSERT_FALSE(reg.ok());
  EXPECT_NE(reg.error().Message().find("not https"), std::string::npos) << reg.error().Message();
  // The refusal comes before the request is sent: the plain server has a good index and is never
  // asked for it.
  EXPECT_EQ(plain.Hits("/index.json"), 0);
}

// Listed plug-ins downloaded from an HTTPS loopback host.
class RegistryPluginTest : public ::testing::Test {
 protected:
  RegistryPluginTest() : server(LoopbackServer::Scheme::Https, {"dl.registry.test"}) {}
  void SetUp() override {
    root = fs::temp_directory_path() / ("vozo-registry-" + randomHex(6));
    plugins = root / "plugins";
    fs::create_directories(plugins);
  }
  void TearDown() override {
    // NeedsANewerAppBeforeDownloading sets the app version, which would otherwise decide whether
    // later tests can fetch at all.
    SetAppVersion("");
    fs::remove_all(root);
  }

  // Serves an archive of plug-in `id` whose manifest says `version` and
  // `permissions`; gives the listing of `id` at 1.0 with the archive's true
  // digest and no permissions.
  RegistryEntry Publish(const std::string& id, const std::string& version, const std::string& permissions = "{}") {
    // The files sit in a folder named after the plug-in with "-main" added, so unpacking also has
    // to find a plug-in that isn't at the archive's top.
    return PublishZip(id, {{id + "-main/plugin.json", R"({"id":")" + id + R"(","version":")" + version +
                                                          R"(","permissions":)" + permissions + "}"},
                           {id + "-main/index.js", "export const x = 1;"}});
  }
  RegistryEntry PublishZip(const std::string& id, const std::vector<testkit::ZipEntry>& entries) {
    // Kept beside the plug-ins folder and not in it, so the archive itself never shows up in
    // Entries().
    const fs::path zip = root / (id + ".zip");
    testkit::MakeZip(zip, entries);
    const std::string bytes = *readFile(zip);
    server.Serve("/" + id + ".zip", bytes);
    RegistryEntry e;
    e.ID = id;
    e.Name = "Name " + id;
    e.Version = "1.0";
    e.DownloadURL = server.DefaultPortUrl("/" + id + ".zip", "dl.registry.test");
    // The digest is taken from the very bytes that are served, so an entry passes this check until
    // a test changes it.
    e.SHA256 = sha256Hex(bytes);
    return e;
  }

  // What the plug-ins folder holds: no staging folder may stay behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(plugins)) out.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }

  LoopbackServer server;
  fs::path root, plugins;
};

TEST_F(RegistryPluginTest, FetchesAndInstallsAListedPlugin) {
  RegistryEntry e = Publish("good", "1.0", R"({"network": ["api.good.test"], "process": ["ffmpeg"]})");
  // The listing allows more than the manifest asks for: "*.good.test" covers "api.good.test", and
  // ffmpeg is one of the two programs. Asking for less than is listed is fine.
  e.Permissions = Permissions{{"*.good.test"}, {{"ffmpeg", "sox"}}};
  auto p = FetchRegistryPlugin(plugins, e);
  ASSERT_TRUE(p.ok()) << p.error().Message();
  EXPECT_EQ(p->Version, "1.0");
  EXPECT_EQ(p->registry, kOfficialRegistry);
  EXPECT_EQ(p->Manifest.ID, "good");
  // Fetching gives a checked plug-in that is not yet in its place, and Install moves it there.
  // Only then does the folder "good" exist, with a record of the registry it came from.
  ASSERT_FALSE(p->Install(plugins, root / "data"));
  EXPECT_EQ(ReadOrigin(plugins / "good").Registry, kOfficialRegistry);
  EXPECT_EQ(Entries(), std::vector<std::string>{"good"});
}

TEST_F(RegistryPluginTest, RefusesArchivesThatDoNotMatchTheListing) {
  // An archive that would fail to unpack tells whether it was unpacked
  // before its digest was compared.
  const std::vector<testkit::ZipEntry> linked = {
      {"plugin.json", R"({"id":"a","version":"1.0"})"},
      {"index.js", "/etc/passwd", 0777, testkit::ZipEntry::Kind::Link}};
  RegistryEntry digest = PublishZip("a", linked);
  // Changes one hex digit for another, so the digest keeps its valid form and fails by comparison,
  // not by its shape.
  digest.SHA256[0] = digest.SHA256[0] == '0' ? '1' : '0';
  // The same contents as "a" but with the true digest, so this one does get as far as unpacking
  // and fails on the link. Together the two show which check runs first.
  const RegistryEntry unpacking = PublishZip("u", linked);
  const RegistryEntry version = Publish("b", "1.1");
  RegistryEntry id = Publish("c", "1.0");
  // Changed after publishing, so the address and digest still belong to c and the difference shows
  // only once the manifest is read.
  id.ID = "other";
  // "*.d.test" covers api.d.test, so the message leaves that host out and names just "d.test" and
  // "*". With no program listed, ffmpeg is too much as well.
  RegistryEntry hosts = Publish("d", "1.0", R"({"network": ["api.d.test", "d.test", "*"], "process": ["ffmpeg"]})");
  hosts.Permissions = Permissions{{"*.d.test"}, {}};
  // "process": true asks for any program and is reported as "*", which a listing of ffmpeg alone
  // doesn't cover.
  RegistryEntry programs = Publish("e", "1.0", R"({"process": true})");
  programs.Permissions = Permissions{{}, {{"ffmpeg"}}};
  RegistryEntry none = Publish("f", "1.0", R"({"process": ["yt-dl"]})");
  none.Permissions = Permissions{};

  struct Case {
    RegistryEntry entry;
    std::string want;
  };
  const std::vector<Case> cases = {
      {digest, "plugin archive SHA-256 does not match the registry"},
      {unpacking, "unpacking u: a link in the plugin: index.js"},
      {version, "plugin manifest b 1.1 does not match the registry entry b 1.0"},
      {id, "plugin manifest c 1.0 does not match the registry entry other 1.0"},
      {hosts, R"(plugin d asks for more than the registry lists: hosts "d.test", "*" and programs "ffmpeg")"},
      {programs, R"(plugin e asks for more than the registry lists: programs "*")"},
      {none, R"(plugin f asks for more than the registry lists: programs "yt-dl")"},
  };
  for (const Case& c : cases) {
    auto p = FetchRegistryPlugin(plugins, c.entry);
    ASSERT_FALSE(p.ok()) << c.entry.ID;
    EXPECT_EQ(p.error().Message(), c.want);
    // Checked after each case, so a staging folder left behind is blamed on the entry that left
    // it.
    EXPECT_TRUE(Entries().empty()) << c.entry.ID;
  }
  // The text was compared above. This checks that it is also the same error value, which callers
  // can test for without reading the message.
  EXPECT_EQ(FetchRegistryPlugin(plugins, digest).error(), ErrArchiveDigest());
}

TEST_F(RegistryPluginTest, NeedsANewerAppBeforeDownloading) {
  RegistryEntry e = Publish("n", "1.0");
  struct Case {
    std::string app, min;
    bool refused;
  };
  // Missing parts count as zero: v2.0 is below 2.0.1, and 2.1 equals 2.1.0. An entry with no
  // minimum is open to every app.
  const std::vector<Case> cases = {
      {"2.0.5", "2.1", true},  {"v2.0", "2.0.1", true}, {"2.1", "2.1.0", false},
      {"2.2", "2.1", false},   {"2.0", "", false},      {"dev", "9.0", false},  // a build without a version tries
      {"", "9.0", false},
  };
  for (const Case& c : cases) {
    SetAppVersion(c.app);
    e.MinAppVersion = c.min;
    // The accepted cases download the same archive, so the count grows over the loop and a refusal
    // is measured against its value just before.
    const int before = server.Hits("/n.zip");
    auto p = FetchRegistryPlugin(plugins, e);
    EXPECT_EQ(!p.ok(), c.refused) << c.app << " " << c.min;
    if (!c.refused) continue;
    EXPECT_TRUE(Is(p.error(), ErrNeedsNewerApp));
    EXPECT_EQ(p.error().Message(), "Name n needs Vozo Music " + c.min + " or later");
    EXPECT_EQ(server.Hits("/n.zip"), before);
  }
  // The accepted plug-ins were fetched but never installed, so their staging folders must have
  // gone with each p at the end of its round.
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace vozo::plugin

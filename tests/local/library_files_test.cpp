/*
 * Drives a Source on a temporary folder and checks what it leaves in library.json and index.json.
 * An edit goes through change, which updates the library in memory, saves the file and then
 * notifies the handler; opening a second Source on the same folder shows what is read back.
 * Damaged files, failing renames and racing threads are set up around that path. The log sink and
 * the rename hook outlast a call, so logLines clears the first when destroyed and each test resets
 * the second itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "local/atomic_file.h"
#include "local/local.h"
#include "music/files.h"
#include "music/log.h"
#include "temp_dir.h"
#include "music/json.h"

namespace vozo::local {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Opens the library's one way of changing to the tests.
class testSource : public Source {
 public:
  using Source::Source;
  using Source::change;
  // Copies the library under the shared lock, so a test can compare it while other threads are
  // still editing.
  library snapshot() {
    std::shared_lock lock(mu);
    return lib;
  }
};

// Puts the ID at the front, so the newest like comes first in every expected list below. Returning
// an empty Error from the edit lets the save go ahead.
Error addLike(testSource& s, const std::string& id) {
  return s.change(
      [&](library& l) {
        l.Likes.insert(l.Likes.begin(), id);
        return Error();
      },
      true);
}

// The marker keeps a missing file apart from an empty one in a failed comparison.
std::string fileText(const fs::path& p) { return readFile(p).value_or("<missing>"); }

// Captures log lines for the life of the object.
class logLines {
 public:
  logLines() {
    // The sink holds this object's address, so the object must stay where it was made. Only one
    // can be active at a time, as destroying it removes whatever sink is set.
    log::SetSinkForTest([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~logLines() { log::SetSinkForTest(nullptr); }
  std::vector<std::string> lines;
};

TEST(LibraryFile, EmptyLibraryIsWrittenAsBraces) {
  TempDir dir;
  testSource s(dir.path());
  // The empty name adds no folder, but the library is saved all the same.
  s.AddFolders({""});
  EXPECT_EQ(fileText(dir / "library.json"), "{}");

  ASSERT_FALSE(addLike(s, "a<b"));
  // Members that are empty are left out, and "<" is written as an escape.
  EXPECT_EQ(fileText(dir / "library.json"), "{\n  \"likes\": [\n    \"a\\u003cb\"\n  ]\n}");
  ASSERT_FALSE(s.change([](library& l) { l.Likes.clear(); return Error(); }, false));
  EXPECT_EQ(fileText(dir / "library.json"), "{}");
}

TEST(LibraryFile, ReadBackAndDamagedFiles) {
  TempDir dir;
  {
    // The inner scope closes the first source before the next one opens the same folder.
    testSource s(dir.path());
    s.AddFolders({"/music"});
    ASSERT_FALSE(addLike(s, "x"));
  }
  EXPECT_EQ(testSource(dir.path()).snapshot(), (library{{"/music"}, {"x"}, {}, {}}));

  // No file: an empty library, and nothing said.
  fs::remove(dir / "library.json");
  logLines quiet;
  EXPECT_EQ(testSource(dir.path()).snapshot(), library{});
  EXPECT_TRUE(quiet.lines.empty());
}

TEST(LibraryFile, DamagedFileKeepsWhatReadsAndIsKeptAside) {
  struct Case {
    std::string text;
    library want;
  };
  const playlist mix{"0123456789abcdef", "Mix", {"t1", "t2"}};
  // The expected libraries list folders, likes, playlists and recent in that order. Member names
  // match in any letter case, and a wrong element inside a list is dropped without its neighbours:
  // tracks "t1", 3, "t2" read as t1 and t2. Text cut off in the middle gives nothing, not even the
  // complete "a" before the cut.
  const Case cases[] = {
      // Values of the wrong type are skipped; everything after them still counts.
      {R"({"FOLDERS":["/a"],"likes":7,"recent":["r"]})", {{"/a"}, {}, {}, {"r"}}},
      {R"({"likes":["a",5],"playlists":[{"id":"0123456789abcdef","name":"Mix","tracks":["t1",3,"t2"]},4],)"
       R"("recent":["r1","r2"]})",
       {{}, {"a"}, {mix}, {"r1", "r2"}}},
      {R"({"folders":"/a","playlists":{"x":1},"likes":["l"]})", {{}, {"l"}, {}, {}}},
      // Not JSON at all: nothing reads.
      {R"({"likes":["a","b")", {}},
      {std::string(64, '\0'), {}},
      {"[1,2]", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_FALSE(writeAtomic(dir / "library.json", c.text));
    // Made before the source, because the file is read and the message logged during construction.
    logLines log;
    testSource s(dir.path());
    EXPECT_EQ(s.snapshot(), c.want) << c.text;
    ASSERT_EQ(log.lines.size(), 1u) << c.text;
    EXPECT_EQ(log.lines[0].rfind("local: reading library: ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find("library.json.bad"), std::string::npos) << log.lines[0];
    // The file as it was survives the next edit, which writes what was read.
    ASSERT_FALSE(addLike(s, "new"));
    EXPECT_EQ(fileText(dir / "library.json.bad"), c.text);
    library onDisk;
    ASSERT_FALSE(json::Unmarshal(fileText(dir / "library.json"), onDisk));
    library want = c.want;
    want.Likes.insert(want.Likes.begin(), "new");
    EXPECT_EQ(onDisk, want) << c.text;
  }

  // A sound file is not copied.
  TempDir dir;
  ASSERT_FALSE(writeAtomic(dir / "library.json", R"({"likes":["a"]})"));
  testSource s(dir.path());
  EXPECT_FALSE(fs::exists(dir / "library.json.bad"));
}

TEST(LibraryFile, ASecondDamagedFileIsKeptBesideTheFirst) {
  TempDir dir;
  // After the first round the edit has replaced the damaged file with a sound one. The second
  // damaged file then finds the .bad name taken and gets a number, so the earlier copy is not
  // overwritten.
  for (const char* text : {"{\"likes\":7}", "[1]"}) {
    ASSERT_FALSE(writeAtomic(dir / "library.json", text));
    testSource s(dir.path());
    ASSERT_FALSE(addLike(s, "x"));
  }
  EXPECT_EQ(fileText(dir / "library.json.bad"), "{\"likes\":7}");
  EXPECT_EQ(fileText(dir / "library.json.bad.2"), "[1]");
}

// A pipe, a folder or a huge file in place of a data file: the library
// opens at once, that file is set aside and the other is still read.
TEST(LibraryFile, WhatIsNoFileToReadIsSetAside) {
  enum class kind { pipe, folder, huge };
  for (const char* file : {"library.json", "index.json"}) {
    for (kind k : {kind::pipe, kind::folder, kind::huge}) {
      SCOPED_TRACE(std::string(file) + " " + std::to_string(static_cast<int>(k)));
      TempDir dir;
      ASSERT_FALSE(writeAtomic(dir / "library.json", R"({"folders":["/m"]})"));
      {
        // Writes an index beside the library, so that both files exist and the one not replaced
        // can show that it is still read.
        testSource s(dir.path());
        entry e;
        e.Path = "/m/a.mp3";
        s.saveIndex({{e.Path, e}});
      }
      const fs::path p = dir / file;
      // The name must be free first: mkfifo fails on an existing path, and so would making a
      // folder there.
      fs::remove(p);
      if (k == kind::pipe) {
        // Opening a pipe for reading normally blocks until someone writes, so an ordinary open
        // would hang this test.
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
      } else if (k == kind::folder) {
        fs::create_directories(p);
      } else {
        ASSERT_FALSE(writeAtomic(p, "{"));
        // One GiB in length with hardly any disk space used. Reading it whole would be the slow
        // path this case rules out.
        fs::resize_file(p, uintmax_t{1} << 30);  // sparse
      }
      logLines log;
      testSource s(dir.path());
      const bool lib = std::string(file) == "library.json";
      // Only the replaced file loses its content: without the library there are no folders,
      // without the index no entries.
      EXPECT_EQ(s.snapshot().Folders, lib ? std::vector<std::string>{} : std::vector<std::string>{"/m"});
      EXPECT_EQ(s.loadIndex({"/m"}).size(), lib ? 1u : 0u);
      EXPECT_FALSE(fs::exists(p));
      EXPECT_TRUE(fs::exists(fs::symlink_status(dir / (std::string(file) + ".bad"))));
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find(".bad"), std::string::npos) << log.lines[0];
    }
  }
}

TEST(LibraryFile, StaleTemporaryFilesGoWhenTheLibraryIsOpened) {
  TempDir dir;
  const fs::path stale = dir / ".library.json.00112233445566ff.tmp";
  const fs::path fresh = dir / ".index.json.00112233445566ff.tmp";
  for (const fs::path& p : {stale, fresh}) ASSERT_FALSE(writeAtomic(p, "{"));
  // Two hours old is removed on opening, just written stays.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  testSource s(dir.path());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
}

TEST(LibraryFile, ChangeHandlerMayEditTheLibrary) {
  TempDir dir;
  testSource s(dir.path());
  std::atomic<int> calls = 0;
  // Each notice runs after the locks are let go, so the handler's own edit
  // goes through; its notice comes back once more.
  s.OnChange([&] {
    // The counter lets only the first notice make an edit; otherwise each edit would cause another
    // without end.
    if (calls++ == 0) EXPECT_FALSE(addLike(s, "from handler"));
  });
  ASSERT_FALSE(addLike(s, "first"));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(s.snapshot().Likes, (std::vector<std::string>{"from handler", "first"}));

  // A handler that waits for an edit made on another thread.
  std::atomic<bool> waited = false;
  s.OnChange([&] {
    // The edit on the other thread notifies as well, and that inner notice must return at once.
    // The outer one waits in join, so a lock held during the notice would block both threads for
    // good.
    if (waited.exchange(true)) return;
    std::thread other([&] { EXPECT_FALSE(addLike(s, "other thread")); });
    other.join();
  });
  ASSERT_FALSE(addLike(s, "second"));
  EXPECT_EQ(s.snapshot().Likes.front(), "other thread");
}

TEST(LibraryFile, RacingEditsLeaveTheNewestSnapshotOnDisk) {
  TempDir dir;
  testSource s(dir.path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // The IDs do not overlap (0 to 24, 100 to 124 and so on), so 4 threads with 25 edits must
      // leave exactly 100 likes.
      for (int i = 0; i < 25; ++i) ASSERT_FALSE(addLike(s, std::to_string(t * 100 + i)));
    });
  }
  for (auto& th : threads) th.join();
  library onDisk;
  ASSERT_FALSE(json::Unmarshal(fileText(dir / "library.json"), onDisk));
  EXPECT_EQ(onDisk.Likes.size(), 100u);
  // Equal only if no thread wrote an older snapshot over a newer one.
  EXPECT_EQ(onDisk, s.snapshot());
}

TEST(LibraryFile, FailedSaveUndoesTheEditAndStillNotifies) {
  TempDir dir;
  testSource s(dir.path());
  int notified = 0;
  s.OnChange([&] { ++notified; });
  ASSERT_FALSE(addLike(s, "kept"));

  // Fails the last step of the save, after the new text has been written to its temporary file.
  SetRenameHookForTest([](const fs::path&, const fs::path&) { return EIO; });
  const Error err = addLike(s, "failed");
  SetRenameHookForTest(nullptr);
  EXPECT_TRUE(err);
  // One notice for the kept edit and one for the failed edit.
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(s.snapshot().Likes, std::vector<std::string>{"kept"});
  // The old file stays whole, and no temporary file is left behind.
  EXPECT_EQ(fileText(dir / "library.json"), "{\n  \"likes\": [\n    \"kept\"\n  ]\n}");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // The next save holds only what was reported as saved.
  ASSERT_FALSE(addLike(s, "next"));
  library onDisk;
  ASSERT_FALSE(json::Unmarshal(fileText(dir / "library.json"), onDisk));
  EXPECT_EQ(onDisk.Likes, (std::vector<std::string>{"next", "kept"}));

  // An edit that fails itself changes nothing, saves nothing, tells nobody.
  const Error refused = Error::New("refused");
  // The edit clears the likes before it reports the error, so the two remaining likes prove that
  // its work was thrown away.
  EXPECT_EQ(s.change([&](library& l) { l.Likes.clear(); return refused; }, true), refused);
  EXPECT_EQ(s.snapshot().Likes.size(), 2u);
  // The third notice came from "next"; the refused edit added none.
  EXPECT_EQ(notified, 3);
}

TEST(LibraryFile, FolderEdits) {
  TempDir dir;
  testSource s(dir.path());
  std::atomic<int> notified = 0;
  s.OnChange([&] { ++notified; });
  // Every folder edit notifies once itself and once more when the scan it
  // starts shows its catalog. The scan clears its flag before it notifies,
  // so wait for the scan and then give its notice time to arrive.
  auto settled = [&](int expected = 0) {
    for (int i = 0; i < 10000 && s.Scanning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 10000 && notified < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return notified.load();
  };
  // Paths are cleaned before they are compared: the trailing slash goes, "pop/.." folds away, the
  // empty name is dropped and the last entry repeats the first. "/Music/Rock" stays because letter
  // case counts.
  s.AddFolders({"", "/music/rock/", "/music//pop/../jazz", "/Music/Rock", "/music/rock"});
  EXPECT_EQ(s.Folders(), (std::vector<std::string>{"/music/rock", "/music/jazz", "/Music/Rock"}));
  EXPECT_EQ(settled(2), 2);

  s.AddFolders({"relative/folder"});
  settled();
  EXPECT_EQ(s.Folders().back(), (fs::current_path() / "relative/folder").string());

  fs::remove(dir / "library.json");
  s.RemoveFolder("/not/there");
  // Three folder edits so far at two notices each. Removing a folder that is not listed still
  // saves, notifies and scans.
  EXPECT_EQ(settled(6), 6);
  EXPECT_TRUE(fs::exists(dir / "library.json"));
  s.RemoveFolder("/music/rock/.");
  settled();
  EXPECT_EQ(s.Folders().front(), "/music/jazz");

  // A failed save is logged and returned; the folders stay as they were.
  logLines log;
  SetRenameHookForTest([](const fs::path&, const fs::path&) { return EIO; });
  const Error added = s.AddFolders({"/new"});
  // Lets the scan of the failed addition finish before the next edit, so that each edit's two
  // notices can be counted.
  settled(10);
  const Error removed = s.RemoveFolder("/music/jazz");
  SetRenameHookForTest(nullptr);
  ASSERT_EQ(log.lines.size(), 2u);
  // The log line carries a prefix that the returned error lacks, as its message starts at
  // "rename".
  EXPECT_EQ(log.lines[0].rfind("local: saving library: rename ", 0), 0u) << log.lines[0];
  ASSERT_TRUE(added);
  EXPECT_EQ(added.Message().rfind("rename ", 0), 0u) << added.Message();
  EXPECT_TRUE(removed);
  // Four folders were added and one was removed; the two failed edits left the list alone.
  EXPECT_EQ(s.Folders().size(), 3u);
  EXPECT_EQ(s.Folders().front(), "/music/jazz");
  EXPECT_EQ(settled(12), 12);
  EXPECT_FALSE(s.AddFolders({"/new"}));
}

TEST(Within, PosixPaths) {
  struct Case {
    const char* path;
    const char* folder;
    bool want;
  };
  // The match is by whole path parts, so "/music2" is not inside "/music", and a folder counts as
  // within itself. Dots are resolved first: "/music/../etc/a.mp3" becomes "/etc/a.mp3" and falls
  // outside. A relative path is not within an absolute folder.
  const Case cases[] = {
      {"/music/a.mp3", "/music", true},
      {"/music/a.mp3", "/music/", true},
      {"/music", "/music", true},
      {"/music2/a.mp3", "/music", false},
      {"/Music/a.mp3", "/music", false},  // case-sensitive
      {"/music/../etc/a.mp3", "/music", false},
      {"/music/sub/../a.mp3", "/music", true},
      {"music/a.mp3", "/music", false},
      {"/", "/music", false},
  };
  for (const Case& c : cases) EXPECT_EQ(within(c.path, c.folder), c.want) << c.path << " in " << c.folder;
}

TEST(IndexFile, SavedSortedAndLoadedWithinFolders) {
  TempDir dir;
  testSource s(dir.path());
  s.saveIndex({});
  // An empty index is written with null, not with an empty list.
  EXPECT_EQ(fileText(dir / "index.json"), R"({"version":2,"tracks":null})");

  entryMap entries;
  // Added out of order, since the file must come out sorted by path. "/old" lies outside the
  // folder asked for later: it is saved but not loaded.
  for (const char* p : {"/m/b.mp3", "/old/x.mp3", "/m/a.mp3"}) {
    entry e;
    e.Path = p;
    e.Title = "t";
    entries[p] = e;
  }
  s.saveIndex(entries);
  EXPECT_EQ(fileText(dir / "index.json"),
            R"({"version":2,"tracks":[{"path":"/m/a.mp3","size":0,"mod":0,"title":"t"},)"
            R"({"path":"/m/b.mp3","size":0,"mod":0,"title":"t"},{"path":"/old/x.mp3","size":0,"mod":0,"title":"t"}]})");

  const std::vector<entry> loaded = s.loadIndex({"/m"});
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].Path, "/m/a.mp3");
  EXPECT_EQ(loaded[1].Path, "/m/b.mp3");
  // With no folders nothing can lie within one, so no entry is loaded.
  EXPECT_EQ(s.loadIndex({}).size(), 0u);

  // The entry itself is readable, so only the version number can be the reason that it is refused.
  ASSERT_FALSE(writeAtomic(dir / "index.json", R"({"version":1,"tracks":[{"path":"/m/a.mp3","title":"t"}]})"));
  EXPECT_TRUE(s.loadIndex({"/m"}).empty());
  ASSERT_FALSE(writeAtomic(dir / "index.json", "{"));
  EXPECT_TRUE(s.loadIndex({"/m"}).empty());
}

TEST(IndexFile, FailedWriteIsLogged) {
  TempDir dir;
  ASSERT_FALSE(writeAtomic(dir / "blocker", "x"));
  // The source's folder is a regular file here, so no index can be created below it.
  testSource s(dir / "blocker");
  // Capturing starts after the source is opened, which leaves only what saveIndex logs to be
  // counted.
  logLines log;
  s.saveIndex({});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("local: saving index: ", 0), 0u) << log.lines[0];
}

}  // namespace
}  // namespace vozo::local

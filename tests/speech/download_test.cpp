// Downloading the model against a loopback server: resuming, servers that
// ignore or misplace the range, oversized and damaged part files, the
// mirror and the hub in turn, cancelling, and progress.
#include <gtest/gtest.h>

#include <random>

#include "speech_support.h"
#include "support/loopback_server.h"

namespace vozo::speech::testing {

namespace {

using testkit::LoopbackServer;

// The same length and seed give the same bytes on each run, since the output of mt19937 is fixed
// by the standard, so digests and failures can be reproduced.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Serves `body` at `path`, answering a range with 206 unless told to ignore
// it; `contentRange` replaces the true Content-Range.
void serve(LoopbackServer& server, const std::string& path, std::string body, bool ranges = true,
           std::string contentRange = "") {
  // Everything is captured by copy, because the handler runs long after serve has returned and its
  // parameters are gone.
  server.Handle(path, [=](const httplib::Request& req, httplib::Response& res) {
    // The server library would cut the body to the asked range on its own;
    // these answers, right or wrong, are made here.
    const_cast<httplib::Request&>(req).ranges.clear();
    const std::string range = req.get_header_value("Range");
    size_t from = 0;
    // For "bytes=300000-" the text after the prefix is "300000-", and stoul stops at the dash and
    // gives 300000. The end of a range is ignored.
    if (ranges && range.rfind("bytes=", 0) == 0) from = std::stoul(range.substr(6));
    // A start beyond the body is brought back to its end, which gives an empty part; substr would
    // throw otherwise.
    std::string part = body.substr(std::min(from, body.size()));
    // A start of 0 is answered as a plain 200 with the whole body, as is a request whose range is
    // ignored.
    if (from > 0) {
      res.status = 206;
      res.set_header("Content-Range", contentRange.empty() ? "bytes " + std::to_string(from) + "-" +
                                                                 std::to_string(body.size() - 1) + "/" +
                                                                 std::to_string(body.size())
                                                           : contentRange);
    } else {
      res.status = 200;
    }
    // The provider is called after the handler has returned, so it holds its own copy of the part.
    res.set_content_provider(part.size(), "application/octet-stream",
                             [part](size_t offset, size_t length, httplib::DataSink& sink) {
                               sink.write(part.data() + offset, std::min(length, part.size() - offset));
                               return true;
                             });
  });
}

class Download : public ::testing::Test {
 protected:
  // The engine file is written before the table that names it. An environment that names another
  // engine folder would bypass that table, so the variable is cleared first.
  void SetUp() override {
    ::unsetenv("SHERPA_ONNX_DIR");
    writeText(natives.path / "engine.so", "engine");
    SetNativesForTest(std::vector<NativeFile>{{"engine.so", 6, sha256Hex("engine")}}, natives.path);
    // These 614400 bytes are also spelled out in a Content-Range of the part-file cases; change
    // both together.
    big = randomBytes(600 * 1024, 1);  // more than two pieces of 256 KiB
    small = randomBytes(1000, 2);
    source.mirror = server.Url("/mirror/");
    source.hub = server.Url("/hub/");
    source.revision = "rev";
    // Each entry has the name in the model folder, the size, the digest and the path on the
    // mirror. The hub is asked for the revision and the name instead: /mirror/m/big.onnx, but
    // /hub/rev/big.onnx.
    source.files = {{"big.onnx", static_cast<int64_t>(big.size()), sha256Hex(big), "m/big.onnx"},
                    {"tok/small.json", static_cast<int64_t>(small.size()), sha256Hex(small), "t/small.json"}};
  }
  // Runs before the members are destroyed, so the override is withdrawn while the folder it points
  // to still exists.
  void TearDown() override { SetNativesForTest(std::nullopt, std::nullopt); }

  void serveHub() {
    serve(server, "/hub/rev/big.onnx", big);
    serve(server, "/hub/rev/tok/small.json", small);
  }
  // The call is qualified because inside the fixture the bare name Download means the fixture
  // class. Progress is appended to seen, which is not emptied between calls.
  Error download(const fs::path& folder) {
    return speech::Download(cancel, folder, source, [&](int64_t done, int64_t total) {
      seen.emplace_back(done, total);
    });
  }
  Error download() { return download(models.path); }
  fs::path file(const std::string& name, const fs::path& folder) const { return ModelDir(folder) / name; }
  fs::path file(const std::string& name) const { return file(name, models.path); }

  LoopbackServer server;
  tempDir natives, models;
  std::string big, small;
  ModelSource source;
  http::CancelToken cancel;
  std::vector<std::pair<int64_t, int64_t>> seen;
};

}  // namespace

TEST_F(Download, ResumesAPartFileAndReportsProgressToTheTotal) {
  source.mirror.clear();  // an empty mirror is never asked
  serveHub();
  // With 300000 of 614400 bytes in place, only the remaining 314400 should be asked for.
  writeText(file("big.onnx.part"), big.substr(0, 300000));
  ASSERT_FALSE(download());
  EXPECT_EQ(sha256Hex(readText(file("big.onnx"))), sha256Hex(big));
  EXPECT_EQ(sha256Hex(readText(file("tok/small.json"))), sha256Hex(small));
  EXPECT_FALSE(fs::exists(file("big.onnx.part")));
  const auto requests = server.Requests();
  // One request per file, in table order: neither a probe for the size nor a second try is
  // expected.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/hub/rev/big.onnx");
  EXPECT_EQ(requests[0].Header("Range"), "bytes=300000-");
  EXPECT_FALSE(requests[1].HasHeader("Range"));
  ASSERT_FALSE(seen.empty());
  const int64_t total = static_cast<int64_t>(big.size() + small.size());
  // The total is 614400 + 1000 = 615400, so the bytes already held in the part file count as done
  // too.
  EXPECT_EQ(seen.back(), std::make_pair(total, total));
  for (size_t i = 1; i < seen.size(); i++) EXPECT_LE(seen[i - 1].first, seen[i].first);
  EXPECT_TRUE(Installed(models.path, source.files));
}

TEST_F(Download, PartFilesTheServerCannotContinue) {
  struct Case {
    std::string name;
    std::string part;      // what the part file holds before
    bool ranges;           // the server honours ranges
    std::string badRange;  // a Content-Range that starts elsewhere
    bool ok;
    // Empty for a failing case means that the part must be gone and the error must be
    // ErrBadDownload.
    std::string partAfter;  // the part file after a failure
  };
  const std::string held = big.substr(0, 300000);
  std::string damaged = big;
  // One flipped bit changes the digest but not the length, so only the digest can reveal the
  // damage.
  damaged[5] ^= 1;
  // In the first case the answer holds the whole file, so appending it to the 1000 held bytes
  // would spoil it. In the third the reply claims to start at 0 though 300000 was asked for; the
  // held bytes are still good and stay for a later try. In the fourth nothing is left to fetch,
  // and keeping the part would make the next run fail in the same way.
  const Case cases[] = {
      {"200 to a range starts over", big.substr(0, 1000), false, "", true, ""},
      {"an oversized part starts over", big + "tail", true, "", true, ""},
      {"a misplaced range keeps the part", held, true, "bytes 0-614399/614400", false, held},
      {"a whole but damaged part is dropped", damaged, true, "", false, ""},
  };
  source.mirror.clear();
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case has its own address and its own folder, so no handler or finished file carries
    // over to the next.
    const std::string dir = "/case" + std::to_string(i) + "/";
    source.hub = server.Url(dir);
    serve(server, dir + "rev/big.onnx", big, c.ranges, c.badRange);
    serve(server, dir + "rev/tok/small.json", small);
    const fs::path folder = models.path / std::to_string(i);
    writeText(file("big.onnx.part", folder), c.part);
    const Error err = download(folder);
    if (c.ok) {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(sha256Hex(readText(file("big.onnx", folder))), sha256Hex(big));
      continue;
    }
    ASSERT_TRUE(err);
    EXPECT_FALSE(fs::exists(file("big.onnx", folder)));
    if (c.partAfter.empty()) {
      EXPECT_EQ(err, ErrBadDownload());
      EXPECT_FALSE(fs::exists(file("big.onnx.part", folder)));
    } else {
      // Comparing digests keeps 300000 binary bytes out of the failure message.
      EXPECT_EQ(sha256Hex(readText(file("big.onnx.part", folder))), sha256Hex(c.partAfter));
    }
  }
}

TEST_F(Download, TheHubServesWhatTheMirrorCannot) {
  // The mirror fails in two ways, a missing file and a server error, and both must lead on to the
  // hub.
  server.Fail("/mirror/m/big.onnx", 404);
  server.Fail("/mirror/t/small.json", 503);
  serveHub();
  ASSERT_FALSE(download());
  EXPECT_EQ(sha256Hex(readText(file("big.onnx"))), sha256Hex(big));
  // A single hit shows that the mirror is not retried before the hub is asked.
  EXPECT_EQ(server.Hits("/mirror/m/big.onnx"), 1);
  EXPECT_EQ(server.Hits("/hub/rev/big.onnx"), 1);
  EXPECT_EQ(server.Hits("/hub/rev/tok/small.json"), 1);
}

TEST_F(Download, AWrongDigestFailsEveryAddress) {
  // The size stays at 1000 and both servers send the same altered bytes, so neither address can
  // supply a good copy.
  std::string other = small;
  other[0] ^= 1;
  serve(server, "/mirror/m/big.onnx", big);
  serve(server, "/mirror/t/small.json", other);
  serve(server, "/hub/rev/big.onnx", big);
  serve(server, "/hub/rev/tok/small.json", other);
  EXPECT_EQ(download(), ErrBadDownload());
  // A file that passed its check is kept although a later one failed.
  EXPECT_EQ(sha256Hex(readText(file("big.onnx"))), sha256Hex(big));
  EXPECT_FALSE(fs::exists(file("tok/small.json")));
  // A part with a wrong digest must not stay behind for the next run to resume.
  EXPECT_FALSE(fs::exists(file("tok/small.json.part")));
  EXPECT_FALSE(Installed(models.path, source.files));
}

TEST_F(Download, ACancelTriesNoSecondAddress) {
  server.Handle("/mirror/m/big.onnx", [&](const httplib::Request&, httplib::Response& res) {
    // Cancelling from inside the handler makes sure that the request is under way at that moment.
    cancel.Cancel();
    // The reply is held back so that the download ends by the cancel and not by the 500, which
    // would be an ordinary reason to try the hub.
    server.Pause(std::chrono::seconds(5));
    res.status = 500;
  });
  serveHub();
  EXPECT_TRUE(Is(download(), http::ErrCancelled()));
  // The hub is ready to serve, so no hits means that it was not tried.
  EXPECT_EQ(server.Hits("/hub/rev/big.onnx"), 0);
}

TEST_F(Download, NativesAreNeverFetchedAndSizesAloneMeanInstalled) {
  serveHub();
  source.mirror.clear();
  // Still six bytes long, so the size matches and only the digest differs.
  writeText(natives.path / "engine.so", "engin3");
  const Error err = download();
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("reinstall"), std::string::npos) << err.Message();
  // The engine is checked before anything is requested, so no model data is fetched for a program
  // that cannot use it.
  EXPECT_TRUE(server.Requests().empty());

  writeText(natives.path / "engine.so", "engine");
  ASSERT_FALSE(download());
  EXPECT_EQ(ModelSize(source.files), static_cast<int64_t>(big.size() + small.size()));
  EXPECT_TRUE(Installed(models.path, source.files));
  ASSERT_FALSE(Remove(models.path));
  EXPECT_FALSE(fs::exists(ModelDir(models.path)));
  // The engine lies outside the model folder, and removing the model must leave it alone.
  EXPECT_TRUE(fs::exists(natives.path / "engine.so"));
}

TEST(ModelTable, SumsToTheModelsSize) {
  // Without an argument the built-in table is summed. A changed size in that table has to be
  // changed here as well.
  EXPECT_EQ(ModelSize(), 987015347);
  EXPECT_EQ(ModelFiles().size(), 6u);
}

}  // namespace vozo::speech::testing

#include <condition_variable>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/plugin_page.h"
#include "app/core/shell.h"
#include "app/core/source_settings.h"
#include "app_fixture.h"
#include "support/fake_source.h"
#include "plugin/plugin.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

// A source whose writes wait at a gate the test opens one by one, each
// write noted as "<id>:<key>=<value>" when it starts.
class GatedSource : public FakeSource {
 public:
  GatedSource(std::string id, std::vector<music::Setting> settings, std::vector<std::string>* started,
              std::mutex* mu, std::condition_variable* cv)
      : FakeSource(id), id_(std::move(id)), settings_(std::move(settings)), started_(started), mu_(mu), cv_(cv) {}

  music::Info Info() override {
    music::Info i;
    i.ID = id_;
    i.Name = "Gated " + id_;
    i.Settings = settings_;
    return i;
  }
  std::string Setting(const std::string& key) override {
    std::lock_guard l(*mu_);
    auto it = stored_.find(key);
    return it == stored_.end() ? std::string() : it->second;
  }
  Error SetSetting(const std::string& key, const std::string& value) override {
    std::unique_lock l(*mu_);
    const std::string what = id_ + ":" + key + "=" + value;
    started_->push_back(what);
    cv_->notify_all();
    cv_->wait(l, [&] { return open_ || opened_.count(what); });
    opened_.erase(what);
    if (!fail_.empty()) return Error::New(fail_);
    stored_[key] = value;
    return {};
  }
  // Lets the write of that text through (once).
  void let(const std::string& what) {
    std::lock_guard l(*mu_);
    opened_.insert(what);
    cv_->notify_all();
  }
  void openAll() {
    std::lock_guard l(*mu_);
    open_ = true;
    cv_->notify_all();
  }
  void failWith(std::string why) {
    std::lock_guard l(*mu_);
    fail_ = std::move(why);
  }
  // A change made elsewhere (the plug-in itself).
  void store(const std::string& key, const std::string& value) {
    std::lock_guard l(*mu_);
    stored_[key] = value;
  }

 private:
  std::string id_;
  std::vector<music::Setting> settings_;
  std::vector<std::string>* started_;
  std::mutex* mu_;
  std::condition_variable* cv_;
  std::map<std::string, std::string> stored_;  // guarded by *mu_
  std::multiset<std::string> opened_;
  bool open_ = false;
  std::string fail_;
};

music::Setting setting(std::string key, std::string type = "", std::vector<music::SettingOption> options = {}) {
  music::Setting s;
  s.Key = key;
  s.Label = "Label " + key;
  s.Type = std::move(type);
  s.Options = std::move(options);
  return s;
}

class SourceSettingsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    startWindowed();
    const std::vector<music::Setting> decl = {
        setting("server"),
        setting("user"),
        setting("quality", "select", {{"low", "Low"}, {"high", "High"}}),
        setting("loud", "boolean"),
        setting("token", "password"),
    };
    a = std::make_shared<GatedSource>("a", decl, &started, &mu, &cv);
    b = std::make_shared<GatedSource>("b", decl, &started, &mu, &cv);
    libA = app->sources()->add(a);
    libB = app->sources()->add(b);
  }
  void TearDown() override {
    // A write still held would keep its worker, which the record waits for.
    a->openAll();
    b->openAll();
    AppFixture::TearDown();
  }
  SourceSettings& ss() { return *app->sources()->settings(); }
  std::vector<std::string> starts() {
    std::lock_guard l(mu);
    return started;
  }
  bool startedWrite(const std::string& what) {
    const auto s = starts();
    return std::find(s.begin(), s.end(), what) != s.end();
  }
  // Runs the event loop until no write of either source is in flight.
  bool settled() { return until([&] { return !ss().saving(libA) && !ss().saving(libB); }); }

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> started;
  std::shared_ptr<GatedSource> a, b;
  Library* libA = nullptr;
  Library* libB = nullptr;
};

TEST_F(SourceSettingsTest, PlainFieldsWriteOnlyWhatTheUserTyped) {
  a->openAll();
  // Enter or leaving a field nobody typed into writes nothing.
  ss().keepSetting(libA, "server");
  // Typing the stored value back writes nothing either.
  ss().typeField(libA, "server", "");
  ss().keepSetting(libA, "server");
  // Enter then leaving writes once.
  ss().typeField(libA, "server", "a.example");
  ss().keepSetting(libA, "server");
  ss().keepSetting(libA, "server");
  ASSERT_TRUE(settled());
  EXPECT_EQ(starts(), (std::vector<std::string>{"a:server=a.example"}));
  EXPECT_EQ(a->Setting("server"), "a.example");

  // Stored elsewhere afterwards: the field, not typed into since it was
  // saved, shows the new value and leaving it writes nothing back.
  a->store("server", "b.example");
  EXPECT_EQ(ss().fieldText(libA, "server"), "b.example");
  ss().keepSetting(libA, "server");
  ASSERT_TRUE(settled());
  EXPECT_EQ(starts().size(), 1u);
  EXPECT_EQ(a->Setting("server"), "b.example");
}

TEST_F(SourceSettingsTest, OneSourceWritesInOrderAndSourcesSideBySide) {
  ss().saveSetting(libA, "server", "1");
  ss().saveSetting(libA, "user", "2");
  ss().saveSetting(libB, "server", "x");
  // a's first and b's run at once; a's second waits for a's first.
  ASSERT_TRUE(until([&] { return startedWrite("a:server=1") && startedWrite("b:server=x"); }));
  EXPECT_FALSE(startedWrite("a:user=2"));
  EXPECT_EQ(ss().pendingSetting(libA, "user"), "2");
  EXPECT_EQ(ss().pendingSetting(libA, "server"), "1");
  // A second submit of the queued value queues nothing.
  ss().typeField(libA, "user", "2");
  ss().keepSetting(libA, "user");

  a->let("a:server=1");
  ASSERT_TRUE(until([&] { return startedWrite("a:user=2"); }));
  // a's first is done but a's second still runs: the source stays busy.
  ASSERT_TRUE(until([&] { return ss().pendingSetting(libA, "server") == "1" && a->Setting("server") == "1"; }));
  EXPECT_TRUE(ss().saving(libA));
  a->let("a:user=2");
  b->let("b:server=x");
  ASSERT_TRUE(settled());
  std::vector<std::string> ofA;
  for (const std::string& w : starts()) {
    if (w.starts_with("a:")) ofA.push_back(w);
  }
  EXPECT_EQ(ofA, (std::vector<std::string>{"a:server=1", "a:user=2"}));
  EXPECT_EQ(starts().size(), 3u);
  EXPECT_EQ(ss().pendingSetting(libA, "user"), "2");
  EXPECT_EQ(ss().pendingSetting(libB, "server"), "x");

  // The same setting twice: after the first completion the second value is
  // still the pending one.
  ss().saveSetting(libA, "server", "3");
  ss().saveSetting(libA, "server", "4");
  a->let("a:server=3");
  ASSERT_TRUE(until([&] { return startedWrite("a:server=4"); }));
  ASSERT_TRUE(until([&] { return a->Setting("server") == "3"; }));
  EXPECT_EQ(ss().pendingSetting(libA, "server"), "4");
  a->let("a:server=4");
  ASSERT_TRUE(settled());
  EXPECT_EQ(ss().pendingSetting(libA, "server"), "4");
}

TEST_F(SourceSettingsTest, AFailedWriteToastsKeepsTheTextAndWritesAgain) {
  libA->needsSetup = true;
  libA->setupReason = "needs a server";
  a->failWith("disk full");
  a->openAll();
  ss().typeField(libA, "server", "a.example");
  ss().keepSetting(libA, "server");
  ASSERT_TRUE(until([&] { return app->shell()->toast() == "Couldn't keep the setting: disk full"; }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(ss().fieldText(libA, "server"), "a.example");
  EXPECT_EQ(ss().pendingSetting(libA, "server"), "");
  EXPECT_TRUE(libA->needsSetup);
  EXPECT_EQ(libA->setupReason, "needs a server");

  a->failWith("");
  const int rev = app->pluginPage()->libsRev();
  ss().keepSetting(libA, "server");
  ASSERT_TRUE(settled());
  EXPECT_EQ(a->Setting("server"), "a.example");
  EXPECT_FALSE(libA->needsSetup);
  EXPECT_EQ(libA->setupReason, "");
  EXPECT_GT(app->pluginPage()->libsRev(), rev);
}

TEST(SettingOptions, ValidityAndEntries) {
  using O = std::vector<music::SettingOption>;
  const struct {
    O options;
    bool valid;
  } cases[] = {
      {{}, false},
      {{{"a", "A"}, {"b", "B"}}, true},
      {{{"", "None"}, {"b", "B"}}, true},
      {{{"a", "A"}, {"b", ""}}, false},
      {{{"a", "A"}, {"a", "B"}}, false},
      {{{"a", "A"}, {"b", "A"}}, false},
      {{{"", "A"}, {"", "B"}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(validSettingOptions(c.options), c.valid) << c.options.size();

  int at = -1;
  const O opts = {{"low", "Low"}, {"high", "High"}};
  EXPECT_EQ(settingEntries(opts, "high", &at), (QStringList{"Low", "High"}));
  EXPECT_EQ(at, 1);
  EXPECT_EQ(settingEntries(opts, "", &at), (QStringList{"Current value []", "Low", "High"}));
  EXPECT_EQ(at, 0);
  // A current-value entry that reads like a label gains spaces.
  const O clash = {{"x", "Current value [y]"}, {"z", "Current value [y] "}};
  EXPECT_EQ(settingEntries(clash, "y", &at).front(), "Current value [y]  ");
}

TEST_F(SourceSettingsTest, TypedControlsFollowTheirEdits) {
  a->store("loud", "maybe");
  // Controls by type and data: a switch over text it cannot show is a field.
  std::map<std::string, std::string> controls;
  for (const QVariant& v : ss().settingsOf(libA)) {
    const QVariantMap m = v.toMap();
    controls[m["key"].toString().toStdString()] = m["control"].toString().toStdString();
  }
  EXPECT_EQ(controls, (std::map<std::string, std::string>{
                          {"server", "text"}, {"user", "text"}, {"quality", "select"}, {"loud", "text"}, {"token", "password"}}));

  a->openAll();
  // Choosing the current-value entry writes nothing; a real option writes.
  ss().chooseEntry(libA, "quality", "Current value []");
  EXPECT_FALSE(ss().saving(libA));
  ss().chooseEntry(libA, "quality", "High");
  EXPECT_TRUE(ss().edit(libA, "quality")["saving"].toBool());
  ASSERT_TRUE(settled());
  EXPECT_EQ(a->Setting("quality"), "high");
  EXPECT_EQ(ss().selectEntries(libA, "quality"), (QStringList{"Low", "High"}));

  // A password is written only by Save; Discard brings the stored one back.
  ss().typePassword(libA, "token", "s3cret");
  EXPECT_TRUE(ss().edit(libA, "token")["buttons"].toBool());
  ss().discard(libA, "token");
  EXPECT_EQ(ss().edit(libA, "token")["value"].toString(), "");
  EXPECT_FALSE(ss().edit(libA, "token")["buttons"].toBool());
  ss().typePassword(libA, "token", "s3cret");
  ss().save(libA, "token");
  ASSERT_TRUE(settled());
  EXPECT_EQ(a->Setting("token"), "s3cret");
  EXPECT_EQ(starts(), (std::vector<std::string>{"a:quality=high", "a:token=s3cret"}));

  // A failed switch keeps the user's value and offers Save and Discard;
  // Discard writes the stored value back even though it is unchanged there.
  a->store("loud", "");
  a->failWith("nope");
  ss().flip(libA, "loud", true);
  ASSERT_TRUE(settled());
  QVariantMap e = ss().edit(libA, "loud");
  EXPECT_TRUE(e["failed"].toBool());
  EXPECT_EQ(e["value"].toString(), "true");
  EXPECT_TRUE(e["buttons"].toBool());
  a->failWith("");
  ss().discard(libA, "loud");
  ASSERT_TRUE(settled());
  e = ss().edit(libA, "loud");
  EXPECT_FALSE(e["failed"].toBool());
  EXPECT_EQ(e["value"].toString(), "");
  EXPECT_FALSE(e["buttons"].toBool());
  EXPECT_EQ(starts().back(), "a:loud=");

  // A clean edit takes up a value stored elsewhere; a dirty one keeps its own.
  a->store("quality", "low");
  EXPECT_EQ(ss().edit(libA, "quality")["value"].toString(), "low");
  ss().typePassword(libA, "token", "mine");
  a->store("token", "theirs");
  EXPECT_EQ(ss().edit(libA, "token")["value"].toString(), "mine");
}

TEST_F(SourceSettingsTest, AGrantThatCannotBeStoredChangesNothing) {
  plugin("p", "p");
  write(data / "plugins" / "p" / "plugin.json",
        R"({"id":"p","name":"P","permissions":{"process":["*"]}})");
  app.reset();
  startWindowed();
  Library* lib = nullptr;
  for (Library* l : app->sources()->allLibs()) {
    if (l->id == "p") lib = l;
  }
  ASSERT_NE(lib, nullptr);
  SourceSettings& s = *app->sources()->settings();
  const fs::path grantFile = data / "plugin-data" / "p" / "granted.json";
  fs::create_directories(grantFile);
  s.grantPrograms(lib, true);
  ASSERT_TRUE(until([&] { return app->shell()->toast() == "Couldn't change that"; }));
  EXPECT_FALSE(s.granted(lib));

  fs::remove(grantFile);
  QSignalSpy bumped(app->pluginPage(), &PluginPage::libsRevChanged);
  s.grantPrograms(lib, true);
  ASSERT_TRUE(until([&] { return s.granted(lib) && bumped.count() > 0; }));
}

}  // namespace
}  // namespace vozo::app::testing

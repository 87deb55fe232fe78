// The keyring store against the real thing: a Secret Service on a session
// bus of the test's own, and no session bus at all.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <future>

#include "music/files.h"
#include "music/log.h"
#include "plugin/child_process.h"
#include "plugin/plugin.h"
#include "plugin/secrets.h"
#include "plugin_fixture.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view kManifest = R"({"id":"x","settings":[{"key":"token","type":"password"}]})";

// A private session bus with gnome-keyring's Secret Service on it, its
// login keyring made with a fixed password in a home of its own. The bus,
// the keyring and the shell that runs them share one process group, which
// the end kills.
class privateKeyring {
 public:
  explicit privateKeyring(const fs::path& home) {
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    const std::string h = home.string();
    const std::string inner =
        "echo \"$DBUS_SESSION_BUS_ADDRESS\"; "
        "printf 'vozo' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 & "
        "for i in $(seq 100); do "
        "  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break; "
        "  sleep 0.1; "
        "done; echo ready; wait";
    const std::string script = "export HOME='" + h + "' XDG_DATA_HOME='" + h + "/data' XDG_CONFIG_HOME='" + h +
                               "/config' XDG_RUNTIME_DIR='" + h + "/run'; unset DBUS_SESSION_BUS_ADDRESS; " +
                               "exec dbus-run-session -- sh -c \"$0\"";
    childProcess::Options o;
    o.program = "/bin/sh";
    o.args = {"-c", script, inner};
    o.dir = home;
    auto started = childProcess::Start(std::move(o));
    if (!started) return;
    process_ = std::move(*started);
    address_ = line();
    if (line() != "ready") address_.clear();
  }
  ~privateKeyring() {
    if (process_) process_->Stop();
  }
  // The bus address, empty when the keyring did not come up.
  const std::string& Address() const { return address_; }

 private:
  std::string line() {
    auto got = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = got->get_future();
    process_->ReadLine([got](std::optional<std::string> l) { got->set_value(std::move(l)); });
    if (future.wait_for(20s) != std::future_status::ready) return {};
    return future.get().value_or("");
  }

  std::unique_ptr<childProcess> process_;
  std::string address_;
};

class KeyringTest : public testing::PluginFolder {
 protected:
  void TearDown() override {
    SetSecretStore(nullptr);
    PluginFolder::TearDown();
  }
  std::shared_ptr<Plugin> load() {
    auto p = Plugin::Load(plugins / "p", data);
    EXPECT_TRUE(p.ok()) << p.error().Message();
    return p ? *p : nullptr;
  }
  std::string settingsFile() { return readFile(data / "x" / "settings.json").value_or(""); }
  // The keyring's name of x's secret `key`, under its data folder's own name.
  std::string secretName(const std::string& key) {
    return "plugin/x/" + readFile(data / "x" / kSecretsFile).value_or("") + "/" + key;
  }

  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
};

// First: a process keeps the bus it met first, and this one must meet none.
TEST_F(KeyringTest, NoSessionBusKeepsTheSecretInThePrivateFile) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  fs::create_directories(root / "run");
  ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  QCoreApplication app(argc, argv);
  SetSecretStore(NewKeychainSecretStore("vozo-music-test"));
  make("p", std::string(kManifest));
  captureLog();

  auto p = load();
  ASSERT_FALSE(p->SetSetting("token", "s3cret"));
  ASSERT_FALSE(p->SetSetting("token", "again"));
  EXPECT_EQ(settingsFile(), R"({"token":"again"})");
  EXPECT_EQ(fs::status(data / "x" / "settings.json").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(load()->Setting("token"), "again");
  // One line says so, and no error is logged on load.
  const std::string logged = log();
  EXPECT_LE(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  EXPECT_EQ(logged.find("again"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("reading a secret"), std::string::npos) << logged;
}

TEST_F(KeyringTest, RealSecretService) {
  for (const char* program : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"}) {
    if (!lookPath(program)) {
      GTEST_SKIP() << program << " is not installed (Debian packages dbus-bin and gnome-keyring)";
    }
  }
  privateKeyring keyring(root / "home");
  ASSERT_FALSE(keyring.Address().empty()) << "the private bus with its keyring did not start";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", keyring.Address().c_str(), 1);
  QCoreApplication app(argc, argv);
  auto store = NewKeychainSecretStore("vozo-music-test");
  SetSecretStore(store);
  make("p", std::string(kManifest));

  auto p = load();
  ASSERT_FALSE(p->SetSetting("token", "s3cret"));
  EXPECT_EQ(*store->Read(secretName("token")), std::optional<std::string>("s3cret"));
  EXPECT_EQ(settingsFile().find("s3cret"), std::string::npos) << settingsFile();
  EXPECT_EQ(load()->Setting("token"), "s3cret");

  // Cleared: gone from the keyring too.
  ASSERT_FALSE(p->SetSetting("token", ""));
  EXPECT_EQ(*store->Read(secretName("token")), std::nullopt);
  EXPECT_EQ(load()->Setting("token"), "");

  // Saved while the keyring is away, the newer value wins once it is back,
  // over the older one the keyring still holds.
  ASSERT_FALSE(p->SetSetting("token", "older"));
  SetSecretStore(nullptr);
  ASSERT_FALSE(p->SetSetting("token", "newer"));
  EXPECT_NE(settingsFile().find("newer"), std::string::npos);
  SetSecretStore(store);
  auto back = load();
  EXPECT_EQ(back->Setting("token"), "newer");
  // The next save goes to the keyring and leaves the file.
  ASSERT_FALSE(back->SetSetting("token", "latest"));
  EXPECT_EQ(*store->Read(secretName("token")), std::optional<std::string>("latest"));
  EXPECT_EQ(settingsFile().find("token"), std::string::npos) << settingsFile();
  EXPECT_EQ(load()->Setting("token"), "latest");
}

}  // namespace
}  // namespace vozo::plugin

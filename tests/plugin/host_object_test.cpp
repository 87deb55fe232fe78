/*
 * Tests the host object that plugin scripts see, by sending pieces of JavaScript to a real plugin
 * and comparing the JSON that comes back. A string result therefore carries its quotes in the
 * expected text, and undefined inside an array shows up as null. Calls on the same plugin share
 * one runtime, so script globals last from call to call until Close; stored values outlive even
 * that. The hooks for opening pages and for web sign-in are process-wide, so the tests that set
 * them clear them again. Several tests start real programs and count on a Linux system with sh.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "i18n/i18n.h"
#include "music/log.h"
#include "music/platform.h"
#include "music/source.h"
#include "plugin/plugin.h"
#include "plugin/redirect_catcher.h"
#include "plugin/sign_in.h"
#include "plugin_fixture.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;
using testing::gone;
namespace fs = std::filesystem;

// Plug-ins whose exports run what a test asks: "run" evaluates the body
// given as {"code": "..."} inside an async function and answers its value.
constexpr std::string_view kRunner = R"(
export async function run(arg) {
  const AsyncFunction = (async () => {}).constructor;
  return await new AsyncFunction(arg.code)();
}
)";

class HostObjectTest : public testing::PluginFolder {
 protected:
  void TearDown() override {
    // Plugins are closed before the base class cleans up, so that no runtime or started program is
    // still at work during that step.
    for (auto& p : loaded) p->Close();
    PluginFolder::TearDown();
  }
  // Folders are numbered by the plugins loaded so far: the first is p0. A test can put files there
  // beforehand if it knows the number.
  std::shared_ptr<Plugin> load(const std::string& manifest = R"({"id":"x"})") {
    auto p = Plugin::Load(make("p" + std::to_string(loaded.size()), manifest, std::string(kRunner)), data);
    EXPECT_TRUE(p.ok()) << p.error().Message();
    if (!p) return nullptr;
    Limits l;
    // No test here is about the time limit: it only ends a test that hangs.
    // Storing megabytes takes seconds in a sanitizer build.
    l.call = 60s;
    l.ping = 500ms;
    (*p)->SetLimitsForTest(l);
    loaded.push_back(*p);
    return *p;
  }
  // Runs `code` in the plug-in; the answer's JSON, or "error: <message>".
  static std::string run(Plugin& p, const std::string& code) {
    // Marshalling escapes quotes and line breaks, so the code can be any JavaScript function body.
    const std::string arg = json::Marshal(std::map<std::string, std::string>{{"code", code}});
    auto r = p.callJSON(60s, "run", arg);
    // A JSON string starts with a quote, so this text can't be mistaken for a value that the
    // script returned.
    return r ? *r : "error: " + r.error().Message();
  }

  std::vector<std::shared_ptr<Plugin>> loaded;
};

TEST_F(HostObjectTest, FixedMembersAndConsole) {
  auto p = load();
  EXPECT_EQ(run(*p, "return [host.platform, host.arch, host.dir, host.dataDir]"),
            json::Marshal(std::vector<std::string>{"linux", std::string(platform::Arch()), p->Dir().string(),
                                                   p->DataDir().string()}));
  // Object.keys follows the order in which members were added, so a new, renamed or moved member
  // of host needs a change here.
  EXPECT_EQ(run(*p, "return Object.keys(host).join()"),
            "\"platform,arch,dir,dataDir,storage,language,t,setting,openURL,signInPrompt,crypto,removeDataDir,"
            "waitForRedirect,webSignIn,spawn\"");
  captureLog();
  EXPECT_EQ(run(*p, "console.log(1, true, 'text', undefined, null, {a: 1}, 1.5); console.error('e'); return 0"), "0");
  // Arguments are joined with single spaces, and an object shows only as [object Object].
  EXPECT_NE(log().find("plugin x: 1 true text undefined null [object Object] 1.5\n"), std::string::npos) << log();
  EXPECT_NE(log().find("plugin x: e\n"), std::string::npos);
  // An object's own conversion is never called.
  EXPECT_EQ(run(*p, "let called = false; console.warn({toString() { called = true; return 'x'; }}); return called"),
            "false");
  // The line of 100000 characters must be cut: the whole log captured so far has to stay under
  // 20000.
  run(*p, "console.info('y'.repeat(100000)); return 0");
  EXPECT_LT(log().size(), 20000u);
}

TEST_F(HostObjectTest, StorageCopiesAndSurvivesRestarts) {
  auto p = load();
  // A key that was never set gives undefined, while a stored null comes back as null; scripts can
  // tell the two apart.
  EXPECT_EQ(run(*p, "return host.storage.get('never') === undefined"), "true");
  EXPECT_EQ(run(*p, "host.storage.set('n', null); return host.storage.get('n')"), "null");
  // Storage copies in both directions: neither the 3 pushed after set nor the change to the object
  // from get reaches the stored value.
  EXPECT_EQ(run(*p, R"(
    const o = {a: [1, 2], s: 'ü'};
    host.storage.set('o', o);
    o.a.push(3);
    const got = host.storage.get('o');
    got.s = 'changed';
    return host.storage.get('o'))"),
            R"({"a":[1,2],"s":"ü"})");
  // An object that contains itself has no JSON form. The failed set must leave the earlier value
  // of 'o' in place, which the next check reads.
  EXPECT_EQ(run(*p, R"(
    const c = {}; c.self = c;
    try { host.storage.set('o', c); return 'stored'; } catch (e) { return 'threw: ' + (e instanceof Error); })"),
            "\"threw: true\"");
  EXPECT_EQ(run(*p, "return host.storage.get('o').a"), "[1,2]");
  // Removing a key that doesn't exist is not an error.
  EXPECT_EQ(run(*p, "host.storage.set('gone', 1); host.storage.remove('gone'); host.storage.remove('never');"
                    "return host.storage.get('gone') === undefined"),
            "true");

  p->Close();  // the next call starts a fresh runtime
  EXPECT_EQ(run(*p, "return host.storage.get('o')"), R"({"a":[1,2],"s":"ü"})");
  // A new load reads the file back.
  auto again = Plugin::Load(p->Dir(), data);
  ASSERT_TRUE(again.ok());
  loaded.push_back(*again);
  EXPECT_EQ(run(**again, "return [host.storage.get('o').s, host.storage.get('n')]"), R"(["ü",null])");
  // Inside the array above undefined would print as null too, so the stored null is checked on its
  // own.
  EXPECT_EQ(run(**again, "return host.storage.get('n') === null"), "true");

  // A file that can't be written: the error is thrown, the value is kept in
  // memory and reaches the file with the next good write.
  const fs::path file = (*again)->DataDir() / "storage.json";
  fs::remove(file);
  // A folder in the file's place makes the write fail for every user; file permissions alone
  // wouldn't stop root.
  fs::create_directories(file / "in-the-way");
  EXPECT_EQ(run(**again, "try { host.storage.set('w', 1); return 'stored'; } catch (e) { return e.message !== '' }"),
            "true");
  EXPECT_EQ(run(**again, "return host.storage.get('w')"), "1");
  fs::remove_all(file);
  // Removing a different key rewrites the whole file, and that brings the value of 'w' kept in
  // memory along.
  EXPECT_EQ(run(**again, "host.storage.remove('n'); return 0"), "0");
  std::ifstream in(file);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find(R"("w":1)"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(R"("n":)"), std::string::npos) << saved;
}

TEST_F(HostObjectTest, StorageHasALimit) {
  auto p = load();
  // Each value is 3145728 characters long. Two of them fit, about 6 MiB together; a third would
  // make about 9 MiB and is refused.
  const std::string fill = "const big = 'x'.repeat(3 << 20);";
  EXPECT_EQ(run(*p, fill + "host.storage.set('a', big); host.storage.set('b', big); return 0"), "0");
  const std::string refused = run(*p, fill + "try { host.storage.set('c', big); return 'stored'; } catch (e) { return e.message }");
  EXPECT_NE(refused.find("storage is full"), std::string::npos) << refused;
  // The refused key reads as undefined, printed as null here, and the two earlier values are
  // untouched.
  EXPECT_EQ(run(*p, "return [host.storage.get('a').length, host.storage.get('b').length, host.storage.get('c')]"),
            "[3145728,3145728,null]");
  // Reads the key names from the file itself, to show that disk and memory agree. The map returns
  // them sorted, whatever their order in the file.
  auto saved = [&] {
    std::ifstream in(p->DataDir() / "storage.json");
    std::map<std::string, json::Value> keys;
    EXPECT_FALSE(json::Unmarshal(std::string(std::istreambuf_iterator<char>(in), {}), keys));
    std::vector<std::string> names;
    for (const auto& [k, v] : keys) names.push_back(k);
    return names;
  };
  EXPECT_EQ(saved(), (std::vector<std::string>{"a", "b"}));
  // Making room lets the value in.
  EXPECT_EQ(run(*p, fill + "host.storage.set('a', 1); host.storage.set('c', big); return host.storage.get('a')"), "1");
  EXPECT_EQ(saved(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HostObjectTest, LanguageTranslationAndSettings) {
  // Written before the load, into the folder that load is about to use: p0, as no plugin is loaded
  // yet.
  write(plugins / "p0" / "locales" / "zh-CN.json", R"({"Hello": "你好", "Empty": ""})");
  auto p = load(R"({"id":"x","settings":[{"key":"q","label":"Q","type":"text"}]})");
  ASSERT_FALSE(p->SetSetting("q", "high"));
  i18n::SetLanguage("en");
  // A text without a translation comes back as it is, and an unknown setting reads as an empty
  // string.
  EXPECT_EQ(run(*p, "return [host.language(), host.t('Hello'), host.setting('q'), host.setting('none')]"),
            R"(["en","Hello","high",""])");
  i18n::SetLanguage("zh-CN");
  // An empty translation counts as missing, so the key itself is shown instead of nothing.
  EXPECT_EQ(run(*p, "return [host.language(), host.t('Hello'), host.t('Empty'), host.t('Other')]"),
            R"(["zh-CN","你好","Empty","Other"])");
  // The language is process-wide and would otherwise carry over into later tests.
  i18n::SetLanguage("en");
}

TEST_F(HostObjectTest, CryptoAndDataFolders) {
  auto p = load();
  EXPECT_EQ(run(*p, "return host.crypto.md5('')"), "\"d41d8cd98f00b204e9800998ecf8427e\"");
  EXPECT_EQ(run(*p, "return host.crypto.aesEcbEncrypt('0123456789abcdef', 'vozo music')"),
            "\"ba18ffdc57e9e0bce385717c9f7f8165\"");
  // A text that fills a block exactly still gets a whole block of padding: 16 bytes become 32,
  // written as 64 hex digits. The 11 bytes above fit into one block, 32 digits.
  EXPECT_EQ(run(*p, "return host.crypto.aesEcbEncrypt('0123456789abcdef', '0123456789abcdef').length"), "64");
  EXPECT_EQ(run(*p, "try { host.crypto.aesEcbEncrypt('short', 'x'); } catch (e) { return e.message }"),
            "\"invalid AES key size 5\"");

  fs::create_directories(p->DataDir() / "cache" / "a");
  EXPECT_EQ(run(*p, "host.removeDataDir('cache'); host.removeDataDir('not-there'); return 1"), "1");
  EXPECT_FALSE(fs::exists(p->DataDir() / "cache"));
  // These name the data folder's parent, the data folder itself and an absolute path. Each must be
  // refused before anything is deleted.
  for (std::string bad : {"..", ".", "/tmp"}) {
    EXPECT_EQ(run(*p, "try { host.removeDataDir('" + bad + "'); return 'removed'; } catch (e) { return e.message }"),
              "\"not a folder of the plugin's data: " + bad + "\"");
  }
  EXPECT_TRUE(fs::exists(p->DataDir()));
  // A throw from the host reaches the caller as a plain error.
  EXPECT_EQ(run(*p, "host.removeDataDir('..')"), "error: not a folder of the plugin's data: ..");
}

TEST_F(HostObjectTest, PagesAndSignInPrompts) {
  auto p = load();
  std::vector<std::string> opened;
  // The hook records the address instead of opening it; an empty Error tells the script that it
  // worked.
  SetOpenURL([&](const std::string& a) {
    opened.push_back(a);
    return Error();
  });
  std::vector<music::SignInPrompt> prompts;
  p->OnSignInPrompt([&](const music::SignInPrompt& prompt) { prompts.push_back(prompt); });
  // The capital scheme is accepted and handed on unchanged, and the field TEXT is read as text. An
  // address without a scheme is refused before the hook sees it.
  EXPECT_EQ(run(*p, R"(
    host.openURL('HTTPS://example.com/login');
    host.signInPrompt({qr: 'https://qr.test/1', TEXT: 'Scan it'});
    host.signInPrompt({text: 'Waiting'});
    try { host.openURL('example.com'); } catch (e) { return e.message })"),
            "\"not a web address: example.com\"");
  // The hook refers to a local vector, so it must not outlive this test. Clearing it also sets up
  // the last check, where no hook is there to open pages.
  SetOpenURL(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://example.com/login"});
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], (music::SignInPrompt{"https://qr.test/1", "Scan it"}));
  // A field that the script leaves out arrives as an empty string, but one of the wrong type
  // throws.
  EXPECT_EQ(prompts[1], (music::SignInPrompt{"", "Waiting"}));
  EXPECT_EQ(run(*p, "try { host.signInPrompt({qr: 5}); } catch (e) { return 'threw' }"), "\"threw\"");
  EXPECT_EQ(run(*p, "try { host.openURL('https://x.test/'); } catch (e) { return e.message }"),
            "\"can't open pages here\"");
}

TEST_F(HostObjectTest, RedirectCatcherSettlesWithTheFirstValues) {
  auto none = load();
  // There is no await in this script: the missing permission is thrown by the call itself, not by
  // a promise.
  EXPECT_EQ(run(*none, "try { host.waitForRedirect({}); } catch (e) { return e.message }"),
            "\"waitForRedirect needs the network permission\"");

  auto p = load(R"({"id":"y","permissions":{"network":["example.com"]}})");
  int port = 0;
  {
    // Port 0 lets the system choose a free port. The probe closes at the end of this block, so the
    // script can listen on the same number.
    auto probe = redirectCatcher::Listen(0, "", "");
    ASSERT_TRUE(probe.ok());
    port = (*probe)->Port();
  }
  std::string answer;
  // run blocks until the redirect arrives, so it needs a thread of its own while this one plays
  // the browser.
  std::thread caller([&] {
    // No time limit of its own: the default wait, not none at all.
    answer = run(*p, "return await host.waitForRedirect({port: " + std::to_string(port) +
                         ", path: '/cb', timeout: 0, page: 'Done'})");
  });
  httplib::Client client("127.0.0.1", port);
  auto icon = client.Get("/favicon.ico");
  // The script's listener may not be up yet, so the request is repeated for about 10 seconds at
  // most. It also shows that another path gets a 404 and doesn't end the wait.
  for (int i = 0; i < 1000 && !icon; i++) {
    std::this_thread::sleep_for(10ms);
    icon = client.Get("/favicon.ico");
  }
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->status, 404);
  // When a name comes twice the first value is kept, so a is 1.
  auto hit = client.Get("/cb?a=1&a=2&code=xyz");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, "Done");
  // The thread writes answer, so it may be read only after the join.
  caller.join();
  EXPECT_EQ(answer, R"({"a":"1","code":"xyz"})");

  // Listening on the same port again works only if the first wait has released it.
  EXPECT_EQ(run(*p, "try { await host.waitForRedirect({port: " + std::to_string(port) +
                        ", timeout: 100}); } catch (e) { return e.message }"),
            "\"timed out waiting for the sign-in to come back\"");
  // This listener holds the port on purpose, so the script's attempt below must fail with an error
  // that names the local address.
  auto busy = redirectCatcher::Listen(port, "", "");
  ASSERT_TRUE(busy.ok()) << "the port is free again";
  EXPECT_NE(run(*p, "try { await host.waitForRedirect({port: " + std::to_string(port) +
                        ", timeout: 100}); } catch (e) { return e.message }")
                .find("127.0.0.1"),
            std::string::npos);
}

TEST_F(HostObjectTest, WebSignInGoesToTheHook) {
  auto p = load(R"({"id":"y","name":"Why","permissions":{"network":["*.example.com"]}})");
  // Only https is accepted for the sign-in page. As with the missing permission above, the refusal
  // is thrown by the call itself.
  EXPECT_EQ(run(*p, "try { host.webSignIn({url: 'http://a.example.com/', cookiesOf: 'https://a.example.com/', "
                    "until: ['t']}); } catch (e) { return e.message }"),
            "\"not a secure web address to sign in on: http://a.example.com/\"");
  // Without a hook there is nothing to show the page, and the awaited call fails.
  EXPECT_EQ(run(*p, "try { await host.webSignIn({url: 'https://a.example.com/', cookiesOf: 'https://a.example.com/',"
                    " until: ['t']}); } catch (e) { return e.message }"),
            "\"can't show a sign-in page here\"");
  WebSignIn seen;
  SetWebSignIn([&](const WebSignIn& r) -> Result<std::string> {
    seen = r;
    return std::string("t=1; u=2");
  });
  EXPECT_EQ(run(*p, "return await host.webSignIn({url: 'https://a.example.com/in', cookiesOf: "
                    "'https://b.example.com/', until: ['t'], userAgent: 'UA', plugin: 'forged'})"),
            R"({"cookie":"t=1; u=2"})");
  SetWebSignIn(nullptr);
  // The script passed plugin: 'forged', yet the hook sees the id and the name from the manifest,
  // so a plugin can't ask for a sign-in under another's name.
  EXPECT_EQ(seen.Plugin, "y");
  EXPECT_EQ(seen.Name, "Why");
  EXPECT_EQ(seen.URL, "https://a.example.com/in");
  EXPECT_EQ(seen.Until, std::vector<std::string>{"t"});
  EXPECT_EQ(seen.UserAgent, "UA");
}

TEST_F(HostObjectTest, ProgramsNeedThePermissionAndTheGrant) {
  auto none = load();
  EXPECT_EQ(run(*none, "try { host.spawn('sh'); } catch (e) { return e.message }"),
            "\"spawn needs the process permission\"");
  auto p = load(R"({"id":"z","permissions":{"process":["sh","bin/*"]}})");
  // Listing a program in the manifest isn't enough: until the listener grants it, even the listed
  // sh is refused.
  EXPECT_EQ(run(*p, "try { host.spawn('sh', ['-c', 'exit 0']); } catch (e) { return e.message }"),
            "\"the listener hasn't allowed this plugin to start programs\"");
  ASSERT_FALSE(p->Grant(true));
  // The grant covers only the programs named in the manifest.
  EXPECT_EQ(run(*p, "try { host.spawn('ls'); } catch (e) { return e.message }"),
            "\"ls isn't one of the programs in the plugin's process permission\"");
  EXPECT_EQ(run(*p, "try { host.spawn('bin/missing'); } catch (e) { return 'threw' }"), "\"threw\"");

  // A program in the plug-in's own folder, found by its relative path.
  write(p->Dir() / "bin" / "hello", "#!/bin/sh\necho \"hello $1 from $(pwd)\"\necho oops >&2\n");
  fs::permissions(p->Dir() / "bin" / "hello", fs::perms::owner_all);
  // The output of pwd shows that the program starts in the plugin's own folder. Waiting for its
  // end before errorOutput makes sure that the text has arrived.
  EXPECT_EQ(run(*p, R"(
    const prog = host.spawn('bin/hello', ['you']);
    const line = await prog.readLine();
    await prog.wait();
    return [line, prog.errorOutput(), typeof prog.pid])"),
            json::Marshal(std::vector<std::string>{"hello you from " + p->Dir().string(), "oops\n", "number"}));
}

TEST_F(HostObjectTest, ProgramLinesExitCodesAndInput) {
  auto p = load(R"({"id":"z","permissions":{"process":["sh"]}})");
  ASSERT_FALSE(p->Grant(true));
  // readLine gives lines without their line break and null at the end, which stops the loop.
  // Asking for the exit code a second time returns the same 3.
  EXPECT_EQ(run(*p, R"(
    const prog = host.spawn('sh', ['-c', 'echo one; echo two; echo three; exit 3']);
    const lines = [];
    for (let l; (l = await prog.readLine()) !== null;) lines.push(l);
    return [lines, await prog.wait(), await prog.wait(), prog.errorOutput()])"),
            R"([["one","two","three"],3,3,""])");
  // The space inside the line survives the trip through the program's input and back.
  EXPECT_EQ(run(*p, R"(
    const prog = host.spawn('sh', ['-c', 'read a; echo "<$a>"']);
    prog.write('in put\n');
    prog.closeStdin();
    return [await prog.readLine(), await prog.wait()])"),
            R"(["<in put>",0])");
  // A program ended by kill has no exit code of its own, so wait answers -1.
  EXPECT_EQ(run(*p, R"(
    const prog = host.spawn('sh', ['-c', 'sleep 30']);
    prog.kill();
    return await prog.wait())"),
            "-1");
}

// The open files of this process.
size_t openFiles() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) n++;
  return n;
}

TEST_F(HostObjectTest, EndedProgramsGiveBackTheirPipes) {
  auto p = load(R"({"id":"z","permissions":{"process":["true","sh"]}})");
  ASSERT_FALSE(p->Grant(true));
  // The first start may open files that then stay open for good; doing it before the count keeps
  // them out of the comparison.
  ASSERT_EQ(run(*p, "await host.spawn('true').wait(); return 0"), "0");
  const size_t before = openFiles();
  for (int round = 0; round < 5; round++) {
    ASSERT_EQ(run(*p, "for (let i = 0; i < 100; i++) await host.spawn('true').wait(); return 0"), "0");
  }
  // 500 programs have run by now. Even one file left open by each would be far beyond the 8
  // allowed for chance.
  EXPECT_LE(openFiles(), before + 8);
  // Programs whose lines nobody read yet are let go too, and their lines
  // and exit codes stay for the script.
  EXPECT_EQ(run(*p, R"(
    globalThis.progs = [];
    for (let i = 0; i < 100; i++) progs.push(host.spawn('sh', ['-c', 'echo a; echo b >&2; exit 4']));
    for (const prog of progs) await prog.wait();
    host.spawn('true');
    return 0)"),
            "0");
  // A hundred programs with unread output have ended. Their pipes must be closed although the
  // script still holds the objects.
  EXPECT_LE(openFiles(), before + 16);
  // progs is still there from the call before, since both run in the same runtime. Line, error
  // text and exit code were kept, then null marks the end; writing throws, as the input is closed.
  EXPECT_EQ(run(*p, R"(
    const prog = progs[0];
    return [await prog.readLine(), await prog.readLine(), await prog.wait(), prog.errorOutput(),
            (() => { try { prog.write('x'); return 'written'; } catch (e) { return 'threw'; } })()])"),
            R"(["a",null,4,"b\n","threw"])");
}

TEST_F(HostObjectTest, CloseKillsRunningPrograms) {
  auto p = load(R"({"id":"z","permissions":{"process":["sh"]}})");
  ASSERT_FALSE(p->Grant(true));
  // The second program has ended but left a child holding its output.
  const std::string pids = run(*p, R"(
    const prog = host.spawn('sh', ['-c', 'sleep 30 & echo $!; sleep 30']);
    const left = host.spawn('sh', ['-c', 'sleep 30 & echo $!']);
    return [prog.pid, Number(await prog.readLine()), Number(await left.readLine())])");
  std::vector<int> ids;
  ASSERT_FALSE(json::Unmarshal(pids, ids)) << pids;
  // In order: the first shell, its background sleep, and the sleep left behind by the second
  // shell.
  ASSERT_EQ(ids.size(), 3u);
  // Checked before Close, so that a process which never ran can't pass for one that was ended.
  EXPECT_FALSE(gone(ids[0]));
  EXPECT_FALSE(gone(ids[2]));
  // Close has to reach the children as well, even the one whose parent has already ended.
  p->Close();
  auto allGone = [&] { return std::all_of(ids.begin(), ids.end(), [](int id) { return gone(id); }); };
  // Processes may take a moment to disappear, so this waits for about 10 seconds at most. That is
  // shorter than their 30 seconds of sleep, so they can't pass by ending on their own.
  for (int i = 0; i < 1000 && !allGone(); i++) std::this_thread::sleep_for(10ms);
  for (int id : ids) EXPECT_TRUE(gone(id)) << id;
}

}  // namespace
}  // namespace vozo::plugin

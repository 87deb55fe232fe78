// The script side of the host object: natives for each member, put
// together by a small script into the `console` and `host` globals.
//
// Work that finishes elsewhere (a program's line, a sign-in) settles its
// promise through a task posted to the loop. Pending promises wait in a Map
// kept in a slot of the global object, so they live in the script's own
// heap and go with it.
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/JSON.h>
#include <js/MapAndSet.h>
#include <js/Object.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/Symbol.h>

#include <deque>
#include <map>

#include "i18n/i18n.h"
#include "music/format.h"
#include "music/json.h"
#include "music/log.h"
#include "music/platform.h"
#include "plugin/host_crypto.h"
#include "plugin/host_object.h"
#include "plugin/js_runtime.h"
#include "plugin/log_writers.h"
#include "plugin/plugin.h"
#include "plugin/sign_in.h"

namespace vozo::plugin {

using engine::detail::NewString;
using engine::detail::RuntimeImpl;
using engine::detail::TakeError;
using engine::detail::ToUtf8;

namespace {

// The slot number comes from the engine's own list of global slots, so it must stay the one meant
// for the pending promises.
constexpr uint32_t kPendingSlot = static_cast<uint32_t>(engine::detail::globalSlot::hostPending);

// The text is one parenthesised function expression, so evaluating it only yields the function;
// installHost then calls it with the natives as `n` and the fixed facts as `info`. A program
// object closes over its number and puts it in front of the script's arguments: `p.write("x")`
// becomes `n.write(id, "x")`, which is why writeInput finds its text at argument 1.
constexpr std::string_view kBuildHost = R"((function (n, info) {
  "use strict";
  const program = (id, pid) => ({
    pid,
    errorOutput() { return n.errorOutput(id); },
    write(text) { return n.write(id, text); },
    closeStdin() { return n.closeStdin(id); },
    kill() { return n.kill(id); },
    readLine() { return n.readLine(id); },
    wait() { return n.wait(id); },
  });
  globalThis.console = { log: n.log, info: n.log, warn: n.log, error: n.log };
  globalThis.host = {
    platform: info.platform,
    arch: info.arch,
    dir: info.dir,
    dataDir: info.dataDir,
    storage: { get: n.storageGet, set: n.storageSet, remove: n.storageRemove },
    language: n.language,
    t: n.t,
    setting: n.setting,
    openURL: n.openURL,
    signInPrompt: n.signInPrompt,
    crypto: { md5: n.md5, aesEcbEncrypt: n.aesEcbEncrypt },
    removeDataDir: n.removeDataDir,
    waitForRedirect: n.waitForRedirect,
    webSignIn: n.webSignIn,
    spawn(file, args) {
      const [id, pid] = n.spawn(file, args);
      return program(id, pid);
    },
  };
}))";

// One program of the script, found again by its number. Once it has ended
// and its output is read to the end, the process with its pipes and threads
// is let go and what the script may still ask for is kept here.
struct scriptProgram {
  // Test this before use: once it is empty, `code` and `left` answer in its place.
  std::shared_ptr<childProcess> process;  // none once let go
  std::shared_ptr<tailWriter> errors;
  // Filled together with `left` by the sweep in spawn; until then it stays 0 and the process
  // itself is asked for its exit code.
  int code = 0;
  std::deque<std::string> left;  // lines the script has not read yet
};

// What the natives of one runtime need. Lives on the loop's thread for as
// long as that thread does, so it outlasts the runtime.
struct hostContext {
  // Weak, so a running script does not keep its plug-in alive; natives that need the plug-in lock
  // it for one call through pluginOf.
  std::weak_ptr<Plugin> plugin;
  std::string id;
  std::string name;
  std::filesystem::path dir;
  std::filesystem::path data;
  // A copy taken by installHost. The listener's leave to start programs is not part of it; spawn
  // asks the plug-in for that on each call.
  Permissions permissions;
  std::shared_ptr<hostTasks> tasks;
  // One counter numbers both promises and programs, so the two kinds share no number. The numbers
  // reach the script as doubles, which hold whole numbers exactly up to 2^53.
  uint64_t nextId = 1;
  std::map<uint64_t, scriptProgram> programs;
};

// Set by installHost for the thread it runs on. Several natives use it without a null check, so
// they rely on being called on that same thread after installHost has run.
thread_local std::unique_ptr<hostContext> current;

// Returning false with an exception pending is how a native throws, so callers write `return
// fail(...)`. The message goes through "%s" so that a percent sign in it is not read as a format.
bool fail(JSContext* cx, const std::string& message) {
  JS_ReportErrorUTF8(cx, "%s", message.c_str());
  return false;
}

bool fail(JSContext* cx, const Error& err) { return fail(cx, err.Message()); }

// The caller must keep the returned pointer for as long as it uses the plug-in. A null result
// leaves an exception pending, so the native has only to return false.
std::shared_ptr<Plugin> pluginOf(JSContext* cx) {
  auto p = current ? current->plugin.lock() : nullptr;
  if (!p) JS_ReportErrorUTF8(cx, "the plugin has been unloaded");
  return p;
}

// A value's display text: see the host's contract for text parameters.
bool displayText(JSContext* cx, JS::HandleValue v, std::string& out) {
  // Objects end in the last case but one, by class name alone: an array used as a storage key
  // becomes "[object Array]", so two different arrays name the same key.
  if (v.isString()) {
    JS::RootedString s(cx, v.toString());
    out = ToUtf8(cx, s);
  } else if (v.isUndefined()) {
    out = "undefined";
  } else if (v.isNull()) {
    out = "null";
  } else if (v.isBoolean()) {
    out = v.toBoolean() ? "true" : "false";
  } else if (v.isNumber() || v.isBigInt()) {
    // Turning a number or a BigInt into text runs no script code, but it allocates and can fail.
    JS::RootedString s(cx, JS::ToString(cx, v));
    if (!s) return false;
    out = ToUtf8(cx, s);
  } else if (v.isSymbol()) {
    JS::RootedSymbol sym(cx, v.toSymbol());
    JS::RootedString desc(cx, JS::GetSymbolDescription(sym));
    // A symbol made without a description gives "Symbol()".
    out = "Symbol(" + (desc ? ToUtf8(cx, desc) : std::string()) + ")";
  } else if (v.isObject()) {
    // The value's own conversions are never called: they are script code.
    out = std::string("[object ") + JS::GetClass(&v.toObject())->name + "]";
  } else {
    out = "undefined";
  }
  return true;
}

// Receives the serialiser's output; `data` is the string that jsonOf passed in. Returning false
// would make JS_Stringify fail.
bool appendUtf16(const char16_t* buf, uint32_t len, void* data) {
  static_cast<std::u16string*>(data)->append(buf, len);
  return true;
}

// The value as JSON text by the language's own rules; empty for a value
// the serialiser leaves out (undefined, a function). False with the
// serialiser's exception pending.
bool jsonOf(JSContext* cx, JS::HandleValue v, std::string& out) {
  // JS_Stringify takes a mutable handle, so it works on a rooted copy. It may run script code,
  // since toJSON methods and getters are honoured, unlike in displayText.
  JS::RootedValue value(cx, v);
  std::u16string text;
  if (!JS_Stringify(cx, &value, nullptr, JS::UndefinedHandleValue, appendUtf16, &text)) return false;
  // The detour through a script string lets ToUtf8 do the conversion from UTF-16.
  JS::RootedString s(cx, JS_NewUCStringCopyN(cx, text.data(), text.size()));
  if (!s) return false;
  out = ToUtf8(cx, s);
  return true;
}

// Converts a script object into a host record by member names.
template <class T>
bool convert(JSContext* cx, JS::HandleValue v, T& out) {
  std::string text;
  if (!jsonOf(cx, v, text)) return false;
  // An empty text is not valid JSON, so it is read as null. A mismatch with the record's fields
  // becomes a script exception, so a false result has an exception pending on both paths.
  if (Error err = json::Unmarshal(text.empty() ? "null" : text, out)) return fail(cx, err);
  return true;
}

// False leaves the engine's exception pending; settle depends on that to reject a promise whose
// text does not parse.
bool parseJson(JSContext* cx, const std::string& text, JS::MutableHandleValue out) {
  JS::RootedString s(cx, NewString(cx, text));
  return s && JS_ParseJSON(cx, s, out);
}

// A missing argument counts as undefined and so becomes the text "undefined": `storage.get()`
// looks up the key "undefined".
bool textArg(JSContext* cx, const JS::CallArgs& args, unsigned i, std::string& out) {
  return displayText(cx, args.get(i), out);
}

bool setText(JSContext* cx, const JS::CallArgs& args, std::string_view text) {
  JS::RootedString s(cx, NewString(cx, text));
  if (!s) return false;
  args.rval().setString(s);
  return true;
}

// Creates the Map on the first call and finds it in the slot afterwards. The slot belongs to the
// current global, so the caller must be inside the script's realm.
JSObject* pendingMap(JSContext* cx) {
  JSObject* global = JS::CurrentGlobalOrNull(cx);
  if (!global) return nullptr;
  JS::Value slot = JS::GetReservedSlot(global, kPendingSlot);
  if (slot.isObject()) return &slot.toObject();
  JSObject* map = JS::NewMapObject(cx);
  if (map) JS_SetReservedSlot(global, kPendingSlot, JS::ObjectValue(*map));
  return map;
}

// A new promise kept under a new number until it is settled.
JSObject* newPending(JSContext* cx, uint64_t& id) {
  // Each object is rooted before the next allocation, because an allocation may start a garbage
  // collection.
  JS::RootedObject map(cx, pendingMap(cx));
  if (!map) return nullptr;
  JS::RootedObject promise(cx, JS::NewPromiseObject(cx, nullptr));
  if (!promise) return nullptr;
  id = current->nextId++;
  // settle builds its key in the same way; the two must agree or the promise would not be found.
  JS::RootedValue key(cx, JS::NumberValue(static_cast<double>(id)));
  JS::RootedValue value(cx, JS::ObjectValue(*promise));
  if (!JS::MapSet(cx, map, key, value)) return nullptr;
  // The result is a bare pointer, so callers put it in a Rooted at once.
  return promise;
}

// Settles promise `id` on the loop: fulfilled with the value of the JSON
// text, or rejected with an error of the error's message.
void settle(JSContext* cx, uint64_t id, const Result<std::string>& outcome) {
  JS::RootedObject map(cx, pendingMap(cx));
  if (!map) return;
  JS::RootedValue key(cx, JS::NumberValue(static_cast<double>(id)));
  JS::RootedValue found(cx);
  bool deleted = false;
  // The entry is deleted before the promise is settled, so a number settles at most once; a second
  // call finds undefined here and returns without effect.
  if (!JS::MapGet(cx, map, key, &found) || !found.isObject() || !JS::MapDelete(cx, map, key, &deleted)) {
    JS_ClearPendingException(cx);
    return;
  }
  JS::RootedObject promise(cx, &found.toObject());
  if (outcome) {
    JS::RootedValue value(cx);
    // When the text does not parse, control falls through with the parser's exception pending, and
    // that exception becomes the reason for the rejection.
    if (parseJson(cx, *outcome, &value)) {
      JS::ResolvePromise(cx, promise, value);
      return;
    }
  } else {
    // Reporting is used to build a script Error object with this message; it is taken back below
    // instead of being thrown.
    JS_ReportErrorUTF8(cx, "%s", outcome.error().Message().c_str());
  }
  JS::RootedValue reason(cx);
  if (JS_GetPendingException(cx, &reason)) {
    // Cleared before rejecting, so that the exception does not stay pending in the context after
    // the promise has taken it over.
    JS_ClearPendingException(cx);
    JS::RejectPromise(cx, promise, reason);
  }
}

// Posts the settling of promise `id` from any thread.
void settleLater(const std::weak_ptr<hostTasks>& weak, uint64_t id, Result<std::string> outcome) {
  // Background work holds the tasks weakly. If they are gone by now, the outcome is dropped and
  // the promise stays unsettled.
  auto tasks = weak.lock();
  if (!tasks) return;
  // The outcome moves into the task, because the caller's copy is gone by the time the loop runs
  // it.
  tasks->Post([id, outcome = std::move(outcome)](engine::Runtime& rt) {
    settle(static_cast<RuntimeImpl&>(rt).cx(), id, outcome);
  });
}

bool consoleLog(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string line;
  for (unsigned i = 0; i < args.length(); i++) {
    std::string text;
    if (!displayText(cx, args[i], text)) return false;
    if (i > 0) line += ' ';
    line += text;
  }
  // The arguments are joined with single spaces, so `console.log("a", 1)` logs "a 1", and the
  // limit applies to the joined line. Only the stored id is used, so logging still works when the
  // plug-in object is gone.
  log::Printf("plugin %s: %s", current ? current->id : std::string(), capForLog(line));
  args.rval().setUndefined();
  return true;
}

bool storageGet(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  std::string key;
  if (!p || !textArg(cx, args, 0, key)) return false;
  // Stored values are JSON texts, so an empty one can only mean that there is no value. A stored
  // null is the text "null" and comes back as null, not as undefined.
  const std::string stored = p->StorageGet(key);
  if (stored.empty()) {
    args.rval().setUndefined();
    return true;
  }
  return parseJson(cx, stored, args.rval());
}

bool storageSet(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  std::string key, text;
  if (!p || !textArg(cx, args, 0, key) || !jsonOf(cx, args.get(1), text)) return false;
  // An empty text is what storageRemove stores, so a value without JSON text is kept as null and
  // does not count as removed.
  if (text.empty()) text = "null";
  if (Error err = p->StorageSet(key, std::move(text))) return fail(cx, err);
  args.rval().setUndefined();
  return true;
}

bool storageRemove(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  std::string key;
  if (!p || !textArg(cx, args, 0, key)) return false;
  // Removal stores the empty text, which storageGet reports as undefined.
  if (Error err = p->StorageSet(key, std::string())) return fail(cx, err);
  args.rval().setUndefined();
  return true;
}

bool language(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const std::string_view code = i18n::Language();
  // The script gets "en" when no language is set. translate does not share this fallback: it
  // passes the language on as it is, empty or not.
  return setText(cx, args, code.empty() ? std::string_view("en") : code);
}

bool translate(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  std::string text;
  if (!p || !textArg(cx, args, 0, text)) return false;
  return setText(cx, args, p->t(i18n::Language(), text));
}

bool setting(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  std::string key;
  if (!p || !textArg(cx, args, 0, key)) return false;
  // The script receives text whatever the setting stands for, so a number or a switch has to be
  // converted there.
  return setText(cx, args, p->Setting(key));
}

bool openURL(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string address;
  if (!textArg(cx, args, 0, address)) return false;
  if (Error err = openWebAddress(address)) return fail(cx, err);
  args.rval().setUndefined();
  return true;
}

bool signInPrompt(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  music::SignInPrompt prompt;
  if (!p || !convert(cx, args.get(0), prompt)) return false;
  p->signInPrompt(prompt);
  args.rval().setUndefined();
  return true;
}

bool md5(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string text;
  if (!textArg(cx, args, 0, text)) return false;
  // The digest is taken over the UTF-8 bytes of the text, not over the script's UTF-16 units: "é"
  // counts as two bytes.
  return setText(cx, args, md5Hex(text));
}

bool aesEcbEncrypt(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string key, data;
  // Key and data are both taken as UTF-8 text, so a key's length counts in bytes, not in
  // characters.
  if (!textArg(cx, args, 0, key) || !textArg(cx, args, 1, data)) return false;
  Result<std::string> hex = aesEcbEncryptHex(key, data);
  if (!hex) return fail(cx, hex.error());
  return setText(cx, args, *hex);
}

bool removeData(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string sub;
  if (!textArg(cx, args, 0, sub)) return false;
  // The folder name follows the rule for text arguments, so a call without one asks for a
  // sub-folder named "undefined".
  if (Error err = removeDataDir(current->data, sub)) return fail(cx, err);
  args.rval().setUndefined();
  return true;
}

// What the script passes to waitForRedirect. A zero Timeout and an empty Page stand for "use the
// default", which is filled in after the conversion.
struct redirectOptions {
  int64_t Port = 0;
  std::string Path;
  int64_t Timeout = 0;
  std::string Page;
};

constexpr auto JsonFields(const redirectOptions*) {
  return std::make_tuple(json::Field("port", &redirectOptions::Port), json::Field("path", &redirectOptions::Path),
                         json::Field("timeout", &redirectOptions::Timeout), json::Field("page", &redirectOptions::Page));
}

bool waitForRedirect(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Checked before the options are read, so a refused call throws at once, runs none of the
  // object's getters and leaves no pending promise.
  if (current->permissions.Network.empty()) return fail(cx, "waitForRedirect needs the network permission");
  redirectOptions o;
  if (!convert(cx, args.get(0), o)) return false;
  if (o.Page.empty()) o.Page = std::string(kSignedInPage);
  // In milliseconds: 5000 waits five seconds, while 0 or -1 takes the default wait.
  const auto limit = o.Timeout > 0 ? std::chrono::milliseconds(o.Timeout) : kRedirectWait;
  uint64_t id = 0;
  JS::RootedObject promise(cx, newPending(cx, id));
  if (!promise) return false;
  // Set before listening starts, so each `return true` below hands out the promise, including the
  // one after a failure to listen.
  args.rval().setObject(*promise);
  std::weak_ptr<hostTasks> tasks = current->tasks;
  // Listening here makes the port ready once the promise is handed out; a
  // port that is taken rejects the promise.
  const int port = o.Port < 0 || o.Port > 65535 ? -1 : static_cast<int>(o.Port);
  // The range of the port is tested before it is narrowed to int: 4294967376 would turn into 80 by
  // the cast, but arrives here as -1.
  auto catcher = redirectCatcher::Listen(port, o.Path, o.Page);
  if (!catcher) {
    settleLater(tasks, id, catcher.error());
    return true;
  }
  std::shared_ptr<redirectCatcher> shared = std::move(*catcher);
  // When the tasks do not take the catcher, no wait is started and the promise stays pending.
  if (!current->tasks->AddCatcher(shared)) return true;
  // This runs on another thread, so it must not touch `cx` or `current`; the latter is
  // thread-local and would not be this script's. Everything it needs is captured by value.
  runInBackground([tasks, id, shared, limit] {
    auto got = shared->Wait(limit);
    // Taken off the list before the promise is settled, so the tasks have let go of the catcher
    // when the script goes on.
    if (auto t = tasks.lock()) t->RemoveCatcher(shared);
    if (got) settleLater(tasks, id, json::Marshal(*got));
    else settleLater(tasks, id, got.error());
  });
  return true;
}

bool webSignIn(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  WebSignIn request;
  if (!convert(cx, args.get(0), request)) return false;
  // A request that the permissions do not cover throws from the call itself; only what goes wrong
  // later rejects the promise.
  if (Error err = checkWebSignIn(current->permissions, request)) return fail(cx, err);
  // Set after the conversion, so the plug-in's real id and name replace whatever the script's
  // object supplied.
  request.Plugin = current->id;
  request.Name = current->name;
  uint64_t id = 0;
  JS::RootedObject promise(cx, newPending(cx, id));
  if (!promise) return false;
  args.rval().setObject(*promise);
  std::weak_ptr<hostTasks> tasks = current->tasks;
  runInBackground([tasks, id, request = std::move(request)] {
    Result<std::string> cookie = showWebSignIn(request);
    // The promise is fulfilled with an object of one member, `{cookie: "..."}`.
    if (cookie) settleLater(tasks, id, json::Marshal(std::map<std::string, std::string>{{"cookie", *cookie}}));
    else settleLater(tasks, id, cookie.error());
  });
  return true;
}

bool spawn(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto p = pluginOf(cx);
  if (!p) return false;
  // Two separate conditions must hold: the manifest names programs, and the listener has agreed.
  // The second is asked of the plug-in on each call, so a change counts from the next spawn on.
  if (current->permissions.Process.list.empty()) return fail(cx, "spawn needs the process permission");
  if (!p->Granted()) return fail(cx, "the listener hasn't allowed this plugin to start programs");
  std::string given;
  if (!textArg(cx, args, 0, given)) return false;
  std::vector<std::string> list;
  // Left out, the argument list is empty; otherwise it must convert to a list of texts.
  if (!args.get(1).isUndefined() && !convert(cx, args.get(1), list)) return false;
  std::filesystem::path program = given;
  // Only a relative name with a slash is tied to the plug-in's folder: "bin/tool" becomes
  // "<dir>/bin/tool", while a bare "tool" and an absolute path stay as given.
  if (!program.is_absolute() && given.find('/') != std::string::npos) program = current->dir / given;
  // The check comes after the path is completed and sees the same path that is started below, so
  // keep this order.
  if (!current->permissions.Process.Allows(current->dir, program.string())) {
    return fail(cx, Sprintf("%s isn't one of the programs in the plugin's process permission", given));
  }
  auto errors = std::make_shared<tailWriter>([w = logWriter{current->id}](std::string_view b) { return w.Write(b); });
  childProcess::Options options;
  options.program = program;
  options.args = std::move(list);
  options.dir = current->dir;
  // The sink and the script's entry each hold a share of the writer, so errorOutput still has its
  // text after the process has been let go.
  options.errorSink = [errors](std::string_view chunk) { errors->Write(chunk); };
  // Programs that have ended give back their pipes before another starts.
  for (auto& [n, prog] : current->programs) {
    if (!prog.process) continue;
    // Gives something only for a process that can be let go; the others are left alone and looked
    // at again on the next spawn. The entry itself stays in the map, so the script's program
    // object goes on answering from `code` and `left`.
    if (auto rest = prog.process->TakeRest()) {
      prog.code = rest->first;
      prog.left = std::move(rest->second);
      prog.process.reset();
    }
  }
  auto started = childProcess::Start(std::move(options));
  if (!started) return fail(cx, started.error());
  std::shared_ptr<childProcess> process = std::move(*started);
  current->tasks->AddProgram(process);  // kills it when the runtime has closed
  const uint64_t id = current->nextId++;
  current->programs[id] = scriptProgram{process, errors, 0, {}};

  // The build script unpacks this pair as `[id, pid]`. The id is the key into `programs`; the pid
  // is only shown to the script and finds nothing here.
  JS::RootedObject pair(cx, JS::NewArrayObject(cx, 2));
  if (!pair || !JS_DefineElement(cx, pair, 0, static_cast<double>(id), JSPROP_ENUMERATE) ||
      !JS_DefineElement(cx, pair, 1, static_cast<double>(process->Pid()), JSPROP_ENUMERATE)) {
    return false;
  }
  args.rval().setObject(*pair);
  return true;
}

// The pointer stays good while other programs are added, because a std::map does not move its
// elements and no entry is erased here. Null means an exception is pending.
scriptProgram* programOf(JSContext* cx, const JS::CallArgs& args) {
  const JS::Value v = args.get(0);
  auto it = v.isNumber() ? current->programs.find(static_cast<uint64_t>(v.toNumber())) : current->programs.end();
  if (it == current->programs.end()) {
    JS_ReportErrorUTF8(cx, "no such program");
    return nullptr;
  }
  return &it->second;
}

bool errorOutput(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  scriptProgram* prog = programOf(cx, args);
  // Works the same before and after the process is let go, since the writer belongs to the entry.
  return prog && setText(cx, args, prog->errors->String());
}

// Runs `act` on the program named by the call's first argument; an error
// it returns becomes the script's exception, else the call gives undefined.
template <typename Act>
bool actOnProgram(JSContext* cx, unsigned argc, JS::Value* vp, Act act) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  scriptProgram* prog = programOf(cx, args);
  if (!prog) return false;
  Error err;
  // `act` has two ways to fail: false means that an exception is pending already, as after a
  // failed argument conversion, while an error in `err` is still to be turned into one.
  if (!act(args, *prog, err)) return false;
  if (err) return fail(cx, err);
  args.rval().setUndefined();
  return true;
}

bool writeInput(JSContext* cx, unsigned argc, JS::Value* vp) {
  return actOnProgram(cx, argc, vp, [cx](JS::CallArgs& args, scriptProgram& prog, Error& err) {
    std::string text;
    if (!textArg(cx, args, 1, text)) return false;
    // A process that was let go can take no input, so the call fails with an error of its own
    // instead of reaching a null pointer.
    err = prog.process ? prog.process->Write(text) : Error::New("writing to the program: its input is closed");
    return true;
  });
}

bool closeInput(JSContext* cx, unsigned argc, JS::Value* vp) {
  return actOnProgram(cx, argc, vp, [](JS::CallArgs&, scriptProgram& prog, Error& err) {
    err = prog.process ? prog.process->CloseStdin() : Error::New("closing the program's input: it is closed already");
    return true;
  });
}

bool killProgram(JSContext* cx, unsigned argc, JS::Value* vp) {
  return actOnProgram(cx, argc, vp, [](JS::CallArgs&, scriptProgram& prog, Error& err) {
    // Killing a program that was let go is an error for the script, not a silent success.
    err = prog.process ? prog.process->Kill() : Error::New("the program has ended already");
    return true;
  });
}

// Answers a promise for the program named by the call's first argument;
// `start` begins the wait and must settle the promise's id through the loop.
template <typename Start>
bool promiseOfProgram(JSContext* cx, unsigned argc, JS::Value* vp, Start start) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Looked up before the promise is made, so an unknown number throws at once and leaves no entry
  // in the pending Map.
  scriptProgram* prog = programOf(cx, args);
  if (!prog) return false;
  uint64_t id = 0;
  JS::RootedObject promise(cx, newPending(cx, id));
  if (!promise) return false;
  // The result is set before `start` runs, because `start` may have its answer ready immediately.
  args.rval().setObject(*promise);
  start(*prog, std::weak_ptr<hostTasks>(current->tasks), id);
  return true;
}

bool readLine(JSContext* cx, unsigned argc, JS::Value* vp) {
  return promiseOfProgram(cx, argc, vp, [](scriptProgram& prog, std::weak_ptr<hostTasks> tasks, uint64_t id) {
    // The process may keep this callback and call it later, so it captures only the weak tasks and
    // the number, not the entry or the context.
    auto done = [tasks, id](std::optional<std::string> line) {
      // A line travels as a JSON string and the end of the output as JSON null, so a line reading
      // `null` arrives as the text "null" and is not taken for the end.
      settleLater(tasks, id, line ? json::Marshal(*line) : std::string("null"));
    };
    if (prog.process) return prog.process->ReadLine(done);
    // After the process is let go, the kept lines are handed out one per call, oldest first: with
    // "a" and "b" left, three calls give "a", "b" and null.
    if (prog.left.empty()) return done(std::nullopt);
    done(std::move(prog.left.front()));
    prog.left.pop_front();
  });
}

bool waitProgram(JSContext* cx, unsigned argc, JS::Value* vp) {
  return promiseOfProgram(cx, argc, vp, [](scriptProgram& prog, std::weak_ptr<hostTasks> tasks, uint64_t id) {
    // A decimal number is valid JSON as it stands, so exit code 3 is sent as "3" and fulfils the
    // promise with the number 3.
    auto done = [tasks, id](int code) { settleLater(tasks, id, Sprintf("%d", code)); };
    if (prog.process) return prog.process->Wait(done);
    // The code kept by the sweep in spawn, so waiting still works after the process is gone, and
    // more than once.
    done(prog.code);
  });
}

// The build script reads these names off `n`, so a name must be changed in both places. The first
// number is only the function's `length`; it does not enforce a count, and missing arguments read
// as undefined.
const JSFunctionSpec kNatives[] = {
    JS_FN("log", consoleLog, 0, 0),
    JS_FN("storageGet", storageGet, 1, 0),
    JS_FN("storageSet", storageSet, 2, 0),
    JS_FN("storageRemove", storageRemove, 1, 0),
    JS_FN("language", language, 0, 0),
    JS_FN("t", translate, 1, 0),
    JS_FN("setting", setting, 1, 0),
    JS_FN("openURL", openURL, 1, 0),
    JS_FN("signInPrompt", signInPrompt, 1, 0),
    JS_FN("md5", md5, 1, 0),
    JS_FN("aesEcbEncrypt", aesEcbEncrypt, 2, 0),
    JS_FN("removeDataDir", removeData, 1, 0),
    JS_FN("waitForRedirect", waitForRedirect, 1, 0),
    JS_FN("webSignIn", webSignIn, 1, 0),
    JS_FN("spawn", spawn, 2, 0),
    JS_FN("errorOutput", errorOutput, 1, 0),
    JS_FN("write", writeInput, 2, 0),
    JS_FN("closeStdin", closeInput, 1, 0),
    JS_FN("kill", killProgram, 1, 0),
    JS_FN("readLine", readLine, 1, 0),
    JS_FN("wait", waitProgram, 1, 0),
    JS_FS_END};

}  // namespace

// Must run on the loop's thread and inside the script's realm, since it sets the thread's
// `current` and defines globals. It comes before any plug-in code that uses `host` or `console`.
Error installHost(const std::shared_ptr<Plugin>& plugin, engine::Runtime& runtime, std::shared_ptr<hostTasks> tasks) {
  auto& rt = static_cast<RuntimeImpl&>(runtime);
  JSContext* cx = rt.cx();
  auto ctx = std::make_unique<hostContext>();
  ctx->plugin = plugin;
  ctx->id = plugin->ID();
  ctx->name = plugin->Manifest().Name;
  ctx->dir = plugin->Dir();
  ctx->data = plugin->DataDir();
  ctx->permissions = plugin->Permissions();
  ctx->tasks = std::move(tasks);
  // In place before the build script runs, as the natives and the facts below read from it. A
  // context left from an earlier call on this thread is destroyed here.
  current = std::move(ctx);

  JS::RootedObject natives(cx, JS_NewPlainObject(cx));
  // This object is not made a global itself; the script reaches the natives only through what the
  // build script puts into `host` and `console`.
  if (!natives || !JS_DefineFunctions(cx, natives, kNatives)) return Errorf("making the host object: %s", TakeError(cx));
  const std::map<std::string, std::string> info = {
      {"platform", std::string(platform::Os())},
      {"arch", std::string(platform::Arch())},
      {"dir", current->dir.string()},
      {"dataDir", current->data.string()},
  };
  JS::RootedValueArray<2> argv(cx);
  argv[0].setObject(*natives);
  // The facts are passed as parsed JSON, not pasted into the script's source, so quotes or
  // backslashes in a folder name need no care.
  if (!parseJson(cx, json::Marshal(info), argv[1])) return Errorf("making the host object: %s", TakeError(cx));

  JS::CompileOptions options(cx);
  // The name that errors raised in the build script carry, with lines counted from 1.
  options.setFileAndLine("host.js", 1);
  JS::SourceText<mozilla::Utf8Unit> text;
  JS::RootedValue build(cx);
  // The source may be borrowed because kBuildHost is a constant that lives as long as the process.
  // Evaluating it must give the function; no global is set yet.
  if (!text.init(cx, kBuildHost.data(), kBuildHost.size(), JS::SourceOwnership::Borrowed) ||
      !JS::Evaluate(cx, options, text, &build) || !build.isObject()) {
    return Errorf("making the host object: %s", TakeError(cx));
  }
  JS::RootedValue rval(cx);
  // This call sets the `console` and `host` globals. The result is not used; only a thrown
  // exception matters.
  if (!JS::Call(cx, JS::UndefinedHandleValue, build, argv, &rval)) {
    return Errorf("making the host object: %s", TakeError(cx));
  }
  return {};
}

}  // namespace vozo::plugin

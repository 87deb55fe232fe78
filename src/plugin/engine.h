// The script engine as the plug-in host sees it. The engine's own types and
// headers stay inside the js_*.cpp files; everything here is plain C++.
//
// Compiling checks a module's syntax, strips TypeScript types and lists the
// module's export names without running any of its code. Compile may be
// called from any thread; calls are served one at a time by the engine's
// compiler thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "music/result.h"

namespace vozo::plugin::engine {

enum class Language { JavaScript, TypeScript };

// A module that compiled: the JavaScript to load into a runtime (types
// already stripped) and the names the module exports.
struct Module {
  std::string name;
  std::string code;
  std::set<std::string> exports;
};

// Compiles `source` as a module named `name` (used in error messages and
// stack traces). A syntax error reads "<name>:<line>:<column>: <message>".
Result<std::shared_ptr<const Module>> Compile(std::string_view name, std::string_view source, Language language);

// The memory a script runtime may use, counting both its garbage-collected
// heap and the memory its objects hold outside it (array contents).
inline constexpr size_t kHeapLimit = size_t{256} << 20;

// A script runtime: one realm with the standard built-ins and the loop's
// timers (setTimeout, clearTimeout, setInterval, clearInterval,
// setImmediate, clearImmediate). Its methods may be called only on its
// loop's thread, from a task of that loop or from the loop's setup.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // Loads and runs a compiled module. A top level still waiting on a
  // promise is no failure: the loop finishes it, and a later rejection goes
  // to the loop's error callback.
  virtual Error EvaluateModule(const Module& module) = 0;

  // Called with the export's answer as JSON text (the language's own JSON
  // rules; undefined answers null), or with the serialiser's error.
  using Ok = std::function<void(Result<std::string> json)>;
  // Called with the thrown value's code and message.
  using Bad = std::function<void(std::string code, std::string message)>;
  // Calls export `name` of the evaluated module with the parsed `argJson`
  // (undefined when none) and waits for it on the loop: a promise is
  // awaited. The thrown value e gives Bad its code (e.code as text when
  // truthy) and message (e.message as text, or e itself when e is no
  // object). Exactly one of ok or bad is called, later or at once, unless
  // the runtime ends first. An error returned here means neither will be:
  // ErrUnsupported for a missing export, the parse error of the argument,
  // or the failure of the call itself.
  virtual Error CallExport(const std::string& name, const std::optional<std::string>& argJson, Ok ok, Bad bad) = 0;

  // Lets the engine collect what finished calls left behind.
  virtual void ReleaseScratch() = 0;
};

// Runs `fn` at process exit just before the engine shuts down, on the thread
// that ends the process. Owners of runtimes that outlive their callers
// finish them there: no runtime may still be ending once the engine is gone.
void BeforeShutdown(std::function<void()> fn);

// Why a loop ended by itself when one job of its script ran past the job
// limit without coming back to the loop.
inline const Error ErrStuck = Error::New("the script kept running past its time limit");

// An event loop with its runtime on a thread of its own. Tasks posted from
// any thread run there one at a time, each followed by the promise jobs it
// queued; then due timers, then immediates.
class Loop {
 public:
  using Task = std::function<void(Runtime&)>;

  struct Options {
    size_t heapLimit = kHeapLimit;
    // Errors that escape a task, a timer or a promise job; loop thread.
    std::function<void(const Error&)> onError;
    // The loop ended by itself (the script went past its memory limit, or
    // ErrStuck); loop thread, once, before the runtime is freed.
    std::function<void(const Error&)> onEnd;
    // How long one job may run before the script is stopped as stuck; zero
    // for no limit. The setup before the loop has its own limit.
    std::chrono::milliseconds jobLimit{0};
  };

  // Starts the loop's thread, makes the runtime there and runs `setup` on it
  // (globals, the module's top level) before any task. Waits for setup at
  // most `limit`: a setup still running then is interrupted and the start
  // fails, so a top level that never returns cannot hold the caller.
  static Result<std::unique_ptr<Loop>> Start(Options options, std::function<Error(Runtime&)> setup,
                                             std::chrono::milliseconds limit);

  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // Queues a task; false once the loop has ended (the task is dropped).
  bool Post(Task task);
  // Ends the loop: a running script is interrupted, queued tasks and timers
  // are dropped, and the thread and the runtime's memory are freed before
  // this returns. Never call it on the loop's own thread.
  void Terminate();
  // Whether the loop has ended or is ending (terminated, or past its memory
  // limit); it then refuses every task.
  bool Ended() const;

  struct State;

 private:
  explicit Loop(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace vozo::plugin::engine

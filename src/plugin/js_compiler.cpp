// Compiling happens on one thread of the engine's own, with one context kept
// for the life of the process: a context belongs to the thread that made it,
// and callers of Compile come from any thread. The type stripper is loaded
// into that context the first time a TypeScript module arrives. Other parts
// of the engine run their once-per-process compiles there too.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <jsfriendapi.h>
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>

#include "music/format.h"
#include "plugin/engine.h"
#include "plugin/js_internal.h"

namespace vozo::embedded {
extern const std::string_view kStripTypesBundle;
}

namespace vozo::plugin::engine {
namespace {

using detail::TakeError;

constexpr size_t kCompilerHeap = 256u << 20;

struct Job {
  std::string name;
  std::string source;
  Language language;
  std::promise<Result<std::shared_ptr<const Module>>> done;
};

// Runs on the compiler's thread with its context, inside its global's realm;
// the context is null when the engine failed to start there.
using Task = std::function<void(JSContext*)>;

class Compiler {
 public:
  Compiler() : thread_((detail::EnsureInit(), [this] { run(); })) {}
  ~Compiler() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  std::future<Result<std::shared_ptr<const Module>>> Submit(Job job) {
    auto future = job.done.get_future();
    auto shared = std::make_shared<Job>(std::move(job));
    Run([this, shared](JSContext* cx) {
      if (!cx) {
        shared->done.set_value(Error::New("the script engine failed to start"));
        return;
      }
      shared->done.set_value(compile(cx, *shared));
    });
    return future;
  }

  void Run(Task task) {
    {
      std::lock_guard lock(mu_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  void run() {
    detail::Context context(kCompilerHeap);
    JSContext* cx = context.get();
    std::optional<JS::PersistentRootedObject> global;
    if (cx) {
      JS::RootedObject g(cx, detail::NewGlobal(cx));
      if (g) global.emplace(cx, g);
    }
    for (;;) {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
      if (tasks_.empty()) break;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      if (!global) {
        task(nullptr);
        continue;
      }
      JSAutoRealm realm(cx, *global);
      task(cx);
    }
    global.reset();
  }

  // Loads the bundled type stripper into the compiler's global once.
  Error loadStripper(JSContext* cx) {
    if (stripperLoaded_) return {};
    JS::CompileOptions options(cx);
    options.setFileAndLine("strip-types.js", 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    if (!text.init(cx, embedded::kStripTypesBundle.data(), embedded::kStripTypesBundle.size(),
                   JS::SourceOwnership::Borrowed)) {
      return Error::New(TakeError(cx));
    }
    JS::RootedValue ignored(cx);
    if (!JS::Evaluate(cx, options, text, &ignored)) {
      return Errorf("loading the TypeScript compiler: %s", TakeError(cx));
    }
    stripperLoaded_ = true;
    return {};
  }

  Result<std::string> stripTypes(JSContext* cx, const Job& job) {
    if (Error err = loadStripper(cx)) return err;
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValueArray<2> args(cx);
    JS::RootedString source(cx, detail::NewString(cx, job.source));
    JS::RootedString name(cx, detail::NewString(cx, job.name));
    if (!source || !name) return Error::New(TakeError(cx));
    args[0].setString(source);
    args[1].setString(name);
    JS::RootedValue out(cx);
    if (!JS_CallFunctionName(cx, global, "vozoStripTypes", args, &out)) {
      // The stripper's own messages already carry the file, line and column.
      return Error::New(TakeError(cx, false));
    }
    if (!out.isString()) return Error::New("the TypeScript compiler gave no code");
    JS::RootedString code(cx, out.toString());
    return detail::ToUtf8(cx, code);
  }

  Result<std::shared_ptr<const Module>> compile(JSContext* cx, const Job& job) {
    auto module = std::make_shared<Module>();
    module->name = job.name;
    if (job.language == Language::TypeScript) {
      Result<std::string> code = stripTypes(cx, job);
      if (!code) return code.error();
      module->code = std::move(*code);
    } else {
      module->code = job.source;
    }

    JS::CompileOptions options(cx);
    options.setFileAndLine(job.name.c_str(), 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    if (!text.init(cx, module->code.data(), module->code.size(), JS::SourceOwnership::Borrowed)) {
      return Error::New(TakeError(cx));
    }
    JS::RootedObject record(cx, JS::CompileModule(cx, options, text));
    if (!record) return Error::New(TakeError(cx));
    // Linking runs none of the module's code; it fails for a module that
    // imports anything, which no plug-in can do since the host resolves no
    // modules.
    if (!JS::ModuleInstantiate(cx, record)) return Error::New(TakeError(cx));
    JS::RootedObject ns(cx, JS::GetModuleNamespace(cx, record));
    if (!ns) return Error::New(TakeError(cx));
    JS::RootedIdVector ids(cx);
    if (!js::GetPropertyKeys(cx, ns, JSITER_OWNONLY | JSITER_HIDDEN, &ids)) return Error::New(TakeError(cx));
    for (size_t i = 0; i < ids.length(); i++) {
      if (!ids[i].isString()) continue;
      JS::RootedString str(cx, ids[i].toString());
      module->exports.insert(detail::ToUtf8(cx, str));
    }
    return std::shared_ptr<const Module>(std::move(module));
  }

  std::mutex mu_;  // guards tasks_ and stop_
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  bool stop_ = false;
  bool stripperLoaded_ = false;  // compiler thread only
  std::thread thread_;
};

Compiler& compiler() {
  static Compiler compiler;
  return compiler;
}

}  // namespace

Result<std::shared_ptr<const Module>> Compile(std::string_view name, std::string_view source, Language language) {
  Job job{std::string(name), std::string(source), language, {}};
  return compiler().Submit(std::move(job)).get();
}

namespace detail {

void OnCompilerThread(std::function<void(JSContext*)> task) { compiler().Run(std::move(task)); }

}  // namespace detail

}  // namespace vozo::plugin::engine

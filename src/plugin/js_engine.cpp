#include "plugin/js_internal.h"

#include <mutex>
#include <vector>

#include <js/CharacterEncoding.h>
#include <js/GlobalObject.h>
#include <js/Stack.h>

#include "music/format.h"
#include "music/log.h"

namespace vozo::plugin::engine::detail {

namespace {

// Starts the engine on first use and shuts it down when static objects are
// destroyed at exit. Owners of contexts that live in static objects call
// EnsureInit before they are made, so they are destroyed before this one:
// every context must be gone before the engine shuts down.
struct Engine {
  Engine() {
    if (!JS_Init()) log::Fatalf("plugin: the script engine failed to start");
  }
  ~Engine() {
    std::vector<std::function<void()>> hooks;
    {
      std::lock_guard lock(mu);
      hooks.swap(beforeShutdown);
    }
    // The latest first, as at exit: what started later may lean on what
    // started before it.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    JS_ShutDown();
  }

  std::mutex mu;  // guards beforeShutdown
  std::vector<std::function<void()>> beforeShutdown;
};

Engine& engine() {
  static Engine e;
  return e;
}

}  // namespace

void EnsureInit() { engine(); }

Context::Context(size_t heapLimit) {
  EnsureInit();
  cx_ = JS_NewContext(heapLimit);
  if (!cx_) return;
  // Deep recursion in a script fails with an error instead of overflowing
  // the thread's stack (8 MiB by default; sanitizer builds use more of it).
  JS_SetNativeStackQuota(cx_, size_t{1} << 20);
  if (!JS::InitSelfHostedCode(cx_)) {
    JS_DestroyContext(cx_);
    cx_ = nullptr;
  }
}

Context::~Context() {
  if (cx_) JS_DestroyContext(cx_);
}

namespace {

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

}  // namespace

JSObject* NewGlobal(JSContext* cx) {
  JS::RealmOptions options;
  return JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
}

std::string ToUtf8(JSContext* cx, JS::HandleString str) {
  if (!str) return {};
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
  if (!chars) {
    JS_ClearPendingException(cx);
    return {};
  }
  return std::string(chars.get());
}

JSString* NewString(JSContext* cx, std::string_view text) {
  return JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
}

std::string TakeError(JSContext* cx, bool withPlace) {
  if (!JS_IsExceptionPending(cx)) return {};
  JS::ExceptionStack stack(cx);
  if (!JS::StealPendingExceptionStack(cx, &stack)) {
    JS_ClearPendingException(cx);
    return "the script failed";
  }
  JS::ErrorReportBuilder report(cx);
  if (!report.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
    JS_ClearPendingException(cx);
    return "the script failed";
  }
  std::string message = report.toStringResult() ? report.toStringResult().c_str() : "";
  const JSErrorReport* r = report.report();
  if (withPlace && r && r->filename && r->lineno > 0) {
    return Sprintf("%s:%d:%d: %s", r->filename, static_cast<int>(r->lineno), static_cast<int>(r->column + 1), message);
  }
  return message;
}

}  // namespace vozo::plugin::engine::detail

namespace vozo::plugin::engine {

void BeforeShutdown(std::function<void()> fn) {
  detail::Engine& e = detail::engine();
  std::lock_guard lock(e.mu);
  e.beforeShutdown.push_back(std::move(fn));
}

}  // namespace vozo::plugin::engine

// Shared pieces of the engine module. Only js_*.cpp files include this: the
// engine's headers stay out of the rest of the program, and the relaxed
// warning flags those headers need apply to those files alone.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <jsapi.h>
#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Modules.h>
#include <js/SourceText.h>

namespace vozo::plugin::engine::detail {

// Initialises the engine once per process; every context is made after it.
void EnsureInit();

// A context owned by the thread that made it; destroyed on that thread.
class Context {
 public:
  // Makes a context on the calling thread with a garbage-collected heap of at
  // most `heapLimit` bytes. ok() is false when the engine refused.
  explicit Context(size_t heapLimit);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool ok() const { return cx_ != nullptr; }
  JSContext* get() const { return cx_; }

 private:
  JSContext* cx_ = nullptr;
};

// The global's reserved slots left to the program. Each use has its own
// number here, so no two pieces of the host ever share one.
enum class globalSlot : uint32_t {
  hostPending = 0,  // the host object's Map of promises not yet settled
};
static_assert(static_cast<uint32_t>(globalSlot::hostPending) < JSCLASS_GLOBAL_APPLICATION_SLOTS);

// Queues `task` for the engine's compiler thread, which runs it with its own
// context inside its global's realm (null when the engine failed to start
// there). Any thread; does not wait. For work done once per process.
void OnCompilerThread(std::function<void(JSContext*)> task);

// A new global object with the standard classes, in a realm of its own.
JSObject* NewGlobal(JSContext* cx);

// Takes the pending exception off the context and describes it: for an
// error with a place, "<file>:<line>:<column>: <message>"; for a thrown
// non-error value, its text. Empty when nothing is pending.
std::string TakeError(JSContext* cx, bool withPlace = true);

// UTF-8 text of a string value (invalid surrogates become U+FFFD).
std::string ToUtf8(JSContext* cx, JS::HandleString str);
// A new engine string from UTF-8 text; null on failure (exception pending).
JSString* NewString(JSContext* cx, std::string_view text);

}  // namespace vozo::plugin::engine::detail

/*
 * Runs one script module inside an engine context and connects it to the host. Init builds the
 * global and the helper function, EvaluateModule runs the module and keeps its namespace, and
 * CallExport then calls into that namespace, with answers coming back through okNative or
 * badNative under a call number. Promise jobs and timers don't run by themselves: the runtime
 * queues them, and the loop's thread runs them through DrainJobs, RunDueTimers and RunImmediates.
 * Other threads only set flags and request an interrupt; onInterrupt acts on those flags on the
 * runtime's own thread, where it may cut the script.
 */
#include "plugin/js_runtime.h"

#include <cmath>

#include <jsfriendapi.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/Interrupt.h>
#include <js/JSON.h>
#include <js/PropertyAndElement.h>
#include <js/UniquePtr.h>

#include "music/format.h"
#include "music/source.h"
#include "music/utf8.h"

namespace vozo::plugin::engine::detail {
namespace {

// How long a stopped script may still run before it is cut.
constexpr std::chrono::milliseconds kStopGrace{20};

// Calls an export and settles on its outcome; see Runtime::CallExport.
// The answer functions are bound to the call's number here, so one pair of
// native functions serves every call.
constexpr std::string_view kHostCall = R"((function (hostCall) {
  return function (fn, arg, id, ok, bad) {
    hostCall(fn, arg, (v) => ok(id, v), (code, message) => bad(id, code, message));
  };
})(function (fn, arg, ok, bad) {
  function fail(e) {
    if (e !== null && (typeof e === "object" || typeof e === "function")) {
      let code = "", message = "";
      try { code = e.code ? String(e.code) : ""; } catch (_) {}
      try { message = e.message ? String(e.message) : ""; } catch (_) {}
      bad(code, message);
    } else {
      let message = "";
      try { message = String(e); } catch (_) { message = typeof e; }
      bad("", message);
    }
  }
  try {
    Promise.resolve(fn(arg)).then((v) => ok(v === undefined ? null : v), fail);
  } catch (e) {
    fail(e);
  }
}))";

// Joins surrogate pairs and turns a lone surrogate into U+FFFD, so the result is valid UTF-8
// whatever the script put in its strings. The reserve is only a lower bound, since a non-ASCII
// unit takes more than one byte.
std::string fromUtf16(const char16_t* chars, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; i++) {
    char32_t c = chars[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      // For the pair D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step
      // of i keeps the second half from being read again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8::Append(out, c);
  }
  return out;
}

// JS_Stringify may hand over its text in several pieces, so each one is appended; returning false
// would make it give up.
bool appendJson(const char16_t* buf, uint32_t len, void* data) {
  static_cast<std::u16string*>(data)->append(buf, len);
  return true;
}

bool idOf(JSContext* cx, const std::string& name, JS::MutableHandleId id) {
  JS::RootedString str(cx, NewString(cx, name));
  return str && JS_StringToId(cx, str, id);
}

// Describes a thrown or rejected value as an error's text.
std::string describe(JSContext* cx, JS::HandleValue value) {
  // TakeError reads only the pending exception, so the value is put there first. It replaces
  // whatever was pending, and nothing stays pending afterwards.
  JS_SetPendingException(cx, value);
  return TakeError(cx);
}

// Clamps the delay to whole milliseconds from 1 to 2147483647. A missing, NaN, infinite or smaller
// delay becomes 1, and so does a larger one rather than being cut to the maximum; 1.9 is truncated
// to 1. False means the conversion to a number threw, with the exception left for the script.
bool timerDelay(JSContext* cx, const JS::CallArgs& args, std::chrono::milliseconds& out) {
  double ms = 0;
  if (args.length() > 1 && !JS::ToNumber(cx, args[1], &ms)) return false;
  if (!std::isfinite(ms) || ms < 1) ms = 1;
  if (ms > 2147483647) ms = 1;
  out = std::chrono::milliseconds(static_cast<int64_t>(ms));
  return true;
}

bool addTimer(JSContext* cx, unsigned argc, JS::Value* vp, bool repeat, bool immediate) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (args.length() < 1 || !args[0].isObject() || !JS::IsCallable(&args[0].toObject())) {
    JS_ReportErrorASCII(cx, "the callback must be a function");
    return false;
  }
  std::chrono::milliseconds delay{0};
  if (!immediate && !timerDelay(cx, args, delay)) return false;
  // Extra arguments go on to the callback: they start at index 2 after a delay and at index 1 for
  // an immediate, which has none. In setTimeout(f, 10, a, b) the callback gets a and b.
  const uint64_t id = RuntimeImpl::From(cx)->AddTimer(args[0], args, immediate ? 1 : 2, delay, repeat, immediate);
  args.rval().setNumber(static_cast<double>(id));
  return true;
}

bool setTimeoutNative(JSContext* cx, unsigned argc, JS::Value* vp) { return addTimer(cx, argc, vp, false, false); }
bool setIntervalNative(JSContext* cx, unsigned argc, JS::Value* vp) { return addTimer(cx, argc, vp, true, false); }
bool setImmediateNative(JSContext* cx, unsigned argc, JS::Value* vp) { return addTimer(cx, argc, vp, false, true); }

bool clearTimerNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (args.length() > 0 && args[0].isNumber()) {
    const double id = args[0].toNumber();
    // NaN, negative and fractional numbers can't be ids and are ignored, as are values that aren't
    // numbers, so clearing something meaningless doesn't throw.
    if (id >= 1 && id == std::floor(id)) RuntimeImpl::From(cx)->ClearTimer(static_cast<uint64_t>(id));
  }
  args.rval().setUndefined();
  return true;
}

uint64_t callIdOf(const JS::CallArgs& args) {
  return args.get(0).isNumber() ? static_cast<uint64_t>(args.get(0).toNumber()) : 0;
}

bool okNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  // Taking the call removes it from the table, so a second answer under the same number finds
  // nothing and is dropped.
  auto call = RuntimeImpl::From(cx)->TakeCall(callIdOf(args));
  if (!call) return true;
  JS::RootedValue value(cx, args.get(1));
  std::u16string out;
  if (!JS_Stringify(cx, &value, nullptr, JS::UndefinedHandleValue, appendJson, &out)) {
    if (!JS_IsExceptionPending(cx)) return false;  // stopped
    // A value that can't be written as JSON, such as one with a cycle, still answers the call: the
    // error goes through ok in place of the text.
    call->ok(Error::New(TakeError(cx, false)));
    return true;
  }
  call->ok(out.empty() ? std::string("null") : fromUtf16(out.data(), out.size()));
  return true;
}

bool badNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  auto call = RuntimeImpl::From(cx)->TakeCall(callIdOf(args));
  if (!call) return true;
  // The first text is the code and the second the message, in the order the helper's fail function
  // passes them. An error without a code arrives with an empty one.
  std::string texts[2];
  for (int i = 0; i < 2; i++) {
    JS::RootedString s(cx, JS::ToString(cx, args.get(i + 1)));
    if (!s) return false;
    texts[i] = ToUtf8(cx, s);
  }
  call->bad(std::move(texts[0]), std::move(texts[1]));
  return true;
}

// Serves a top level that was still awaiting when EvaluateModule returned. The module already
// counts as loaded by then, so a later failure can only go to the error callback.
bool reportRejection(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedValue reason(cx, args.get(0));
  RuntimeImpl::From(cx)->Report(Errorf("the module's top level failed: %s", describe(cx, reason)));
  args.rval().setUndefined();
  return true;
}

bool ignore(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

// The three clearing functions share one native, and ids come from one counter, so clearTimeout
// also clears an interval or an immediate.
const JSFunctionSpec kTimerFunctions[] = {
    JS_FN("setTimeout", setTimeoutNative, 2, 0),   JS_FN("setInterval", setIntervalNative, 2, 0),
    JS_FN("setImmediate", setImmediateNative, 1, 0), JS_FN("clearTimeout", clearTimerNative, 1, 0),
    JS_FN("clearInterval", clearTimerNative, 1, 0), JS_FN("clearImmediate", clearTimerNative, 1, 0),
    JS_FS_END};

}  // namespace

// Sets the job queue aside while the engine runs something nested, and puts it back when
// destroyed. The saved jobs stay in a rooted vector, so the collector still sees them.
class RuntimeImpl::SavedQueue : public JS::JobQueue::SavedJobQueue {
 public:
  SavedQueue(RuntimeImpl& rt) : rt_(rt), jobs_(rt.cx_), head_(rt.jobsHead_), draining_(rt.draining_) {
    std::swap(jobs_.get(), rt.jobs_.get());
    rt.jobsHead_ = 0;
    // A nested DrainJobs must be able to run even if the outer one is in the middle of a job. With
    // the old head restored, the outer drain goes on where it was: if it had started job 0 of
    // three, job 1 comes next.
    rt.draining_ = false;
  }
  ~SavedQueue() override {
    std::swap(jobs_.get(), rt_.jobs_.get());
    rt_.jobsHead_ = head_;
    rt_.draining_ = draining_;
  }

 private:
  RuntimeImpl& rt_;
  JS::PersistentRooted<ObjectVector> jobs_;
  size_t head_;
  bool draining_;
};

// The context must outlive this object, since the rooted members are registered with it; the loop
// therefore declares the context first. The engine keeps plain pointers to this object, so it must
// not move.
RuntimeImpl::RuntimeImpl(JSContext* cx, size_t memoryLimit, std::function<void(const Error&)> onError)
    : cx_(cx),
      memoryLimit_(memoryLimit),
      onError_(std::move(onError)),
      global_(cx),
      module_(cx),
      namespace_(cx),
      helper_(cx),
      okFn_(cx),
      badFn_(cx),
      jobs_(cx) {
  JS_SetContextPrivate(cx, this);
  JS::SetJobQueue(cx, this);
  JS_AddInterruptCallback(cx, onInterrupt);
}

RuntimeImpl::~RuntimeImpl() {
  // End callbacks run in reverse order of registration and before anything is cleared, so they
  // still find the runtime whole. Calls that are still pending are then dropped without an answer.
  for (auto it = atEnd_.rbegin(); it != atEnd_.rend(); ++it) (*it)();
  atEnd_.clear();
  calls_.clear();
  immediates_.clear();
  schedule_.clear();
  timers_.clear();
  jobs_.get().clear();
  // Cleared last: From returns null after this, and onInterrupt takes null as leave to go on.
  JS_SetContextPrivate(cx_, nullptr);
}

RuntimeImpl* RuntimeImpl::From(JSContext* cx) { return static_cast<RuntimeImpl*>(JS_GetContextPrivate(cx)); }

Error RuntimeImpl::Init() {
  global_ = NewGlobal(cx_);
  if (!global_) return Errorf("making the global object: %s", TakeError(cx_));
  JSAutoRealm realm(cx_, global_);
  if (!JS_DefineFunctions(cx_, global_, kTimerFunctions)) return Error::New(TakeError(cx_));
  JS::CompileOptions options(cx_);
  options.setFileAndLine("host-call.js", 1);
  JS::SourceText<mozilla::Utf8Unit> text;
  if (!text.init(cx_, kHostCall.data(), kHostCall.size(), JS::SourceOwnership::Borrowed)) {
    return Error::New(TakeError(cx_));
  }
  JS::RootedValue fn(cx_);
  if (!JS::Evaluate(cx_, options, text, &fn) || !fn.isObject()) return Errorf("making host-call: %s", TakeError(cx_));
  // Evaluating the source already applies its outer function, so this is the inner one taking fn,
  // arg, id, ok and bad. CallExport fills its five arguments in that order.
  helper_ = &fn.toObject();
  JSFunction* ok = JS_NewFunction(cx_, okNative, 2, 0, "ok");
  JSFunction* bad = JS_NewFunction(cx_, badNative, 3, 0, "bad");
  if (!ok || !bad) return Error::New(TakeError(cx_));
  okFn_ = JS_GetFunctionObject(ok);
  badFn_ = JS_GetFunctionObject(bad);
  return {};
}

Error RuntimeImpl::StopError() const {
  // The shift turns bytes into MiB: 67108864 >> 20 is 64.
  if (overLimit_) return Errorf("the script used more than its %d MiB of memory", static_cast<int64_t>(memoryLimit_ >> 20));
  return Error::New("the script was stopped");
}

void RuntimeImpl::RequestStop() {
  // Only the first request sets the time, so repeated requests don't extend the grace. It is
  // stored before stop_, because onInterrupt tests stop_ first and then measures from this time.
  if (!stop_) stopAt_ = std::chrono::steady_clock::now().time_since_epoch().count();
  stop_ = true;
  JS_RequestInterruptCallback(cx_);
}

// Called from the watchdog's thread on every round. A limit of zero or less turns the check off,
// and a busySince_ of 0 means there is no job to time. The job must run longer than the limit: at
// exactly the limit it is left alone.
void RuntimeImpl::StopIfStuck(Clock::time_point now) {
  if (jobLimit_.count() <= 0 || stuck_) return;
  const Clock::rep since = busySince_.load();
  if (since == 0 || now - Clock::time_point(Clock::duration(since)) <= jobLimit_) return;
  // Set before the stop so the loop can report this reason when it ends. Later rounds return early
  // here, but the watchdog's RequestMeasure still raises the interrupts that let onInterrupt cut
  // the script after its grace.
  stuck_ = true;
  RequestStop();
}

void RuntimeImpl::RequestMeasure() {
  // The flag goes up before the interrupt; the other way round, the callback could run first, find
  // nothing to measure and leave the check for a later interrupt.
  measure_ = true;
  JS_RequestInterruptCallback(cx_);
}

// Must run on the runtime's own thread, as it makes an object and reads properties. A counter that
// can't be read counts as 0, and its exception is cleared so that it doesn't surface in the script
// that was interrupted.
size_t RuntimeImpl::measure() {
  // The engine's own counters: the collected heap and the memory held
  // outside it by objects of the zone (array and buffer contents).
  JS::RootedObject info(cx_, js::gc::NewMemoryInfoObject(cx_));
  if (!info) {
    JS_ClearPendingException(cx_);
    return 0;
  }
  auto number = [&](JS::HandleObject obj, const char* name) -> double {
    JS::RootedValue v(cx_);
    if (!JS_GetProperty(cx_, obj, name, &v) || !v.isNumber()) {
      JS_ClearPendingException(cx_);
      return 0;
    }
    return v.toNumber();
  };
  double total = number(info, "gcBytes");
  JS::RootedValue zone(cx_);
  if (JS_GetProperty(cx_, info, "zone", &zone) && zone.isObject()) {
    JS::RootedObject z(cx_, &zone.toObject());
    total += number(z, "mallocBytes");
  }
  JS_ClearPendingException(cx_);
  // Keeps the engine's share alone, because AddExternal adds the current external bytes itself and
  // would otherwise count them twice.
  lastMeasured_ = static_cast<size_t>(total);
  const int64_t external = external_.load();
  return static_cast<size_t>(total) + static_cast<size_t>(std::max<int64_t>(external, 0));
}

// The full collection is paid for only when the first figure is past the limit. With a limit of 64
// MiB, 70 measured and 40 left after collecting, the script goes on.
bool RuntimeImpl::overLimitNow() {
  if (measure() <= memoryLimit_) return false;
  // Garbage counts until it is collected; only live memory past the limit
  // stops the script.
  JS_GC(cx_);
  return measure() > memoryLimit_;
}

void RuntimeImpl::AddExternal(int64_t bytes) {
  const int64_t now = external_ += bytes;
  // Compares against the last measurement without touching the context. With a limit of 64 MiB, 50
  // last measured and external memory growing from 10 to 16, the sum of 66 asks for a check;
  // freeing memory never does.
  if (bytes <= 0 || lastMeasured_.load() + static_cast<size_t>(std::max<int64_t>(now, 0)) <= memoryLimit_) return;
  // The loop may be idle, where no interrupt comes: a task measures there.
  if (checkPosted_.exchange(true)) return;
  // At most one check waits in the queue. If the loop no longer takes tasks the flag is lowered
  // again, or it would block later checks.
  if (!Post([](Runtime& rt) { static_cast<RuntimeImpl&>(rt).CheckMemory(); })) checkPosted_ = false;
}

void RuntimeImpl::CheckMemory() {
  // Lowered before measuring, so memory added from here on can ask for another check.
  checkPosted_ = false;
  if (!overLimit_ && overLimitNow()) overLimit_ = true;
}

// True lets the script go on; false cuts it without leaving an exception. That is why callers that
// see a failure with nothing pending answer with StopError.
bool RuntimeImpl::onInterrupt(JSContext* cx) {
  RuntimeImpl* rt = From(cx);
  if (!rt) return true;
  if (rt->stop_) {
    // The engine crashes when a stop cuts a module just as it resumes after
    // an await. No new job starts once a stop is asked for, so a job still
    // running after a short grace is one that keeps going, well past where it
    // resumed: only then is it cut (the watchdog's next request comes soon).
    const auto since = std::chrono::steady_clock::now() -
                       std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(rt->stopAt_.load()));
    return since < kStopGrace;
  }
  if (rt->overLimit_) return false;
  // Taking the flag means an interrupt raised for another reason doesn't pay for a measurement.
  if (rt->measure_.exchange(false) && rt->overLimitNow()) {
    rt->overLimit_ = true;
    return false;
  }
  return true;
}

void RuntimeImpl::Report(const Error& err) {
  if (onError_ && err) onError_(err);
}

void RuntimeImpl::ReportPending() {
  if (JS_IsExceptionPending(cx_)) Report(Error::New(TakeError(cx_)));
}

JSObject* RuntimeImpl::getIncumbentGlobal(JSContext* cx) { return JS::CurrentGlobalOrNull(cx); }

// Only queues the job. One added while DrainJobs is running joins the same queue and runs in the
// same drain.
bool RuntimeImpl::enqueuePromiseJob(JSContext*, JS::HandleObject, JS::HandleObject job, JS::HandleObject,
                                    JS::HandleObject) {
  if (!jobs_.get().append(job)) {
    JS_ReportOutOfMemory(cx_);
    return false;
  }
  return true;
}

bool RuntimeImpl::empty() const { return jobsHead_ >= jobs_.get().length(); }

js::UniquePtr<JS::JobQueue::SavedJobQueue> RuntimeImpl::saveJobQueue(JSContext*) {
  return js::MakeUnique<SavedQueue>(*this);
}

void RuntimeImpl::DrainJobs() {
  // A job may call back into the host and arrive here again. The inner call returns at once and
  // the outer loop, which rereads the length each time, runs what was added.
  if (draining_) return;
  draining_ = true;
  JS::RootedObject job(cx_);
  JS::RootedValue rval(cx_);
  while (jobsHead_ < jobs_.get().length() && !Stopping()) {
    // The head moves on before the call, so a queue saved during the job doesn't run that job
    // twice.
    job = jobs_.get()[jobsHead_++];
    if (!JS::Call(cx_, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &rval)) {
      // A stopped script leaves no exception; the loop ends after this.
      ReportPending();
    }
  }
  // After a stop, jobs not yet run are thrown away here.
  jobs_.get().clear();
  jobsHead_ = 0;
  draining_ = false;
}

// Compiles, links and runs the module, then drains its jobs so that a top level with short awaits
// can settle first. The namespace is stored only at the end, so after a failed first load
// CallExport still answers ErrUnsupported.
Error RuntimeImpl::EvaluateModule(const Module& module) {
  JS::CompileOptions options(cx_);
  options.setFileAndLine(module.name.c_str(), 1);
  JS::SourceText<mozilla::Utf8Unit> text;
  if (!text.init(cx_, module.code.data(), module.code.size(), JS::SourceOwnership::Borrowed)) {
    return Error::New(TakeError(cx_));
  }
  JS::RootedObject record(cx_, JS::CompileModule(cx_, options, text));
  if (!record || !JS::ModuleInstantiate(cx_, record)) return Error::New(TakeError(cx_));
  module_ = record;
  JS::RootedValue result(cx_);
  const bool ok = JS::ModuleEvaluate(cx_, record, &result);
  if (!ok) return JS_IsExceptionPending(cx_) ? Error::New(TakeError(cx_)) : StopError();
  DrainJobs();
  if (Stopping()) return StopError();
  if (result.isObject()) {
    JS::RootedObject promise(cx_, &result.toObject());
    if (JS::IsPromiseObject(promise)) {
      switch (JS::GetPromiseState(promise)) {
        case JS::PromiseState::Rejected: {
          JS::RootedValue reason(cx_, JS::GetPromiseResult(promise));
          return Error::New(describe(cx_, reason));
        }
        // A top level still waiting, on a timer for instance, counts as loaded. Until it goes on,
        // reading an export it hasn't initialised yet throws, which CallExport returns as an
        // error.
        case JS::PromiseState::Pending: {
          JS::RootedObject onFulfilled(cx_, JS_GetFunctionObject(JS_NewFunction(cx_, ignore, 1, 0, "done")));
          JS::RootedObject onRejected(cx_, JS_GetFunctionObject(JS_NewFunction(cx_, reportRejection, 1, 0, "failed")));
          if (!onFulfilled || !onRejected || !JS::AddPromiseReactions(cx_, promise, onFulfilled, onRejected)) {
            return Error::New(TakeError(cx_));
          }
          break;
        }
        case JS::PromiseState::Fulfilled:
          break;
      }
    }
  }
  namespace_ = JS::GetModuleNamespace(cx_, record);
  if (!namespace_) return Error::New(TakeError(cx_));
  return {};
}

// Moves the call out before erasing it, so the callbacks can run with the table already updated
// and may start new calls.
std::optional<RuntimeImpl::PendingCall> RuntimeImpl::TakeCall(uint64_t id) {
  auto it = calls_.find(id);
  if (it == calls_.end()) return std::nullopt;
  PendingCall call = std::move(it->second);
  calls_.erase(it);
  return call;
}

// A returned error means neither callback will run. Success means the answer comes through ok or
// bad, possibly before this returns, or not at all if the runtime ends first.
Error RuntimeImpl::CallExport(const std::string& name, const std::optional<std::string>& argJson, Ok ok, Bad bad) {
  if (!namespace_) return music::ErrUnsupported;
  JS::RootedId id(cx_);
  if (!idOf(cx_, name, &id)) return Error::New(TakeError(cx_));
  bool has = false;
  if (!JS_HasPropertyById(cx_, namespace_, id, &has)) return Error::New(TakeError(cx_));
  if (!has) return music::ErrUnsupported;
  JS::RootedValueArray<5> args(cx_);
  // Whether the export is a function isn't checked here: calling anything else throws inside the
  // helper's try block and comes back through bad.
  if (!JS_GetPropertyById(cx_, namespace_, id, args[0])) return Error::New(TakeError(cx_));
  if (argJson) {
    JS::RootedString text(cx_, NewString(cx_, *argJson));
    if (!text || !JS_ParseJSON(cx_, text, args[1])) return Error::New(TakeError(cx_, false));
  }
  const uint64_t callId = nextId_++;
  args[2].setNumber(static_cast<double>(callId));
  args[3].setObject(*okFn_);
  args[4].setObject(*badFn_);
  // Registered before the call, because an export that throws is answered through bad while the
  // helper is still running.
  calls_.emplace(callId, PendingCall{std::move(ok), std::move(bad)});
  JS::RootedValue rval(cx_);
  if (!JS::Call(cx_, JS::UndefinedHandleValue, helper_, args, &rval)) {
    // Erasing nothing means the call was already answered, so returning an error too would report
    // it twice.
    if (!calls_.erase(callId)) {
      // Answered already; what failed after the answer only gets logged.
      ReportPending();
      return {};
    }
    return JS_IsExceptionPending(cx_) ? Error::New(TakeError(cx_)) : StopError();
  }
  DrainJobs();
  return {};
}

void RuntimeImpl::ReleaseScratch() { JS_MaybeGC(cx_); }

// Timers and immediates share timers_, which owns them. The schedule holds pairs of due time and
// id, so timers due at the same moment run in the order they were made.
uint64_t RuntimeImpl::AddTimer(JS::HandleValue fn, const JS::CallArgs& args, size_t firstArg,
                               std::chrono::milliseconds delay, bool repeat, bool immediate) {
  const uint64_t id = nextId_++;
  auto timer = std::make_unique<Timer>(cx_);
  timer->fn = fn;
  for (size_t i = firstArg; i < args.length(); i++) {
    if (!timer->args.get().append(args[i])) break;
  }
  timer->repeat = repeat;
  timer->interval = delay;
  if (immediate) {
    immediates_.push_back(id);
  } else {
    timer->due = Clock::now() + delay;
    schedule_.emplace(timer->due, id);
  }
  timers_.emplace(id, std::move(timer));
  return id;
}

void RuntimeImpl::ClearTimer(uint64_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // The entry is found by its exact pair, so due must change only together with the schedule. An
  // immediate has no entry there and nothing is removed.
  schedule_.erase({it->second->due, id});
  timers_.erase(it);  // an immediate's id stays queued and is skipped
}

void RuntimeImpl::runTimer(uint64_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  MarkBusy();
  Timer& t = *it->second;
  // The function and arguments are copied to local roots because the timer may be freed before or
  // during the call, either below or by a callback that clears itself.
  JS::RootedValue fn(cx_, t.fn);
  JS::RootedValueVector args(cx_);
  for (const JS::Value& v : t.args.get()) {
    if (!args.append(v)) return;
  }
  if (t.repeat) {
    // Counted from now, not from the last due time: an interval of 50 ms due at 100 but run at 130
    // is next due at 180, so late runs don't pile up. Rescheduling before the call lets the
    // callback clear its own interval.
    t.due = Clock::now() + t.interval;
    schedule_.emplace(t.due, id);
  } else {
    timers_.erase(it);
  }
  JS::RootedValue rval(cx_);
  if (!JS::Call(cx_, JS::UndefinedHandleValue, fn, args, &rval)) ReportPending();
  DrainJobs();
}

// The caller's now stays fixed for the whole pass. Delays are at least 1 ms, so a timer set or
// repeated by a callback falls after it and waits for a later pass, and the loop can't be held
// here by an interval.
void RuntimeImpl::RunDueTimers(Clock::time_point now) {
  while (!schedule_.empty() && !Stopping()) {
    auto first = schedule_.begin();
    if (first->first > now) break;
    const uint64_t id = first->second;
    schedule_.erase(first);
    runTimer(id);
  }
}

void RuntimeImpl::RunImmediates() {
  std::deque<uint64_t> batch;
  // Swapping the queue out leaves immediates added by these callbacks for the next round, so tasks
  // and due timers get a turn between them.
  batch.swap(immediates_);
  for (uint64_t id : batch) {
    if (Stopping()) break;
    runTimer(id);
  }
}

// Tells the loop how long it may sleep. With no timer it waits for a task or a stop alone.
std::optional<Clock::time_point> RuntimeImpl::NextTimer() const {
  if (schedule_.empty()) return std::nullopt;
  return schedule_.begin()->first;
}

}  // namespace vozo::plugin::engine::detail

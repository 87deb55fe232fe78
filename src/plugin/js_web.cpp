// The native half of the web interfaces. The classes themselves are written
// in JavaScript (a bundle made at build time and embedded); what they need
// of the host is here: sending requests, reading their bodies, UTF-8 and
// the engine's structured cloning.
//
// Requests run on a small pool of threads per script with the HTTP client:
// at most a few to one host and a bounded number in all, the rest waiting
// in the order they were made. A thread hands the response head and body to
// the loop through posted tasks; the script pulls the body and the thread
// waits while more than a window of it is unread, so a slow reader holds no
// more than that in memory. What is held unread counts against the script's
// memory limit.
#include <cctype>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include <jsfriendapi.h>
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>
#include <js/StructuredClone.h>
#include <js/experimental/JSStencil.h>
#include <js/experimental/TypedData.h>
#include <js/BuildId.h>
#include <js/Transcoding.h>
#include <mozilla/RefPtr.h>

#include "music/format.h"
#include "plugin/js_runtime.h"
#include "plugin/web.h"

namespace vozo::embedded {
extern const std::string_view kWebBundle;
}

namespace vozo::plugin::web {

using engine::detail::RuntimeImpl;
using engine::detail::TakeError;
using engine::detail::ToUtf8;

namespace {

// How much unread body a request holds before its thread waits.
constexpr size_t kWindow = size_t{1} << 20;
// Requests of one script that run at once, in all and to one host.
constexpr size_t kMaxRunning = 16;
constexpr size_t kMaxPerHost = 6;

// One request of the script.
struct Fetch {
  http::CancelToken cancel;
  std::mutex mu;  // guards the fields below
  std::condition_variable cv;
  std::string unread;
  bool headSent = false;
  bool done = false;
  bool dropped = false;  // the script let go of it, or the interfaces closed
  bool wanted = false;   // the script waits for body bytes
  Error err;
};

// The interfaces of the runtime whose loop runs on this thread.
thread_local Interfaces::State* current = nullptr;

}  // namespace

struct Interfaces::State {
  Options options;
  RuntimeImpl* rt = nullptr;  // set by Install; loop thread
  std::optional<JS::PersistentRootedObject> dispatcher;  // loop thread
  std::optional<JS::PersistentRootedObject> natives;     // loop thread
  // The bundle's table of globals once it ran; loop thread.
  std::optional<JS::PersistentRootedObject> globals;

  std::mutex mu;  // guards the fields below
  bool closed = false;
  uint64_t nextId = 1;
  std::map<uint64_t, std::shared_ptr<Fetch>> fetches;
  // Requests made and not yet started, in order.
  struct Job {
    uint64_t id = 0;
    std::shared_ptr<Fetch> f;
    http::Request req;
    std::string redirect;
    std::string host;
  };
  std::deque<Job> queue;
  size_t running = 0;
  std::map<std::string, size_t> perHost;  // running requests by host
  uint64_t nextWorker = 1;
  std::map<uint64_t, std::thread> threads;  // workers, by number

  void shutdown(bool join);
  void reap(uint64_t worker);
  // Queues a request and starts a worker for it when the limits allow.
  // Throws std::system_error when no thread could be made and none runs
  // that would take the request later; the request is then forgotten.
  void submit(Job job);
  // Starts a worker for the next request that may run; false when no thread
  // could be made (the request stays queued). Caller holds mu.
  bool spawn();
  // A request whose unread body fills its window gives up its place while
  // it waits, and takes it back after.
  void park(const std::string& host);
  void unpark(const std::string& host);
  // Takes the first queued request whose host has room, when the total
  // has room. Caller holds mu.
  std::optional<Job> next();
  void finished(const std::string& host);  // caller holds mu
  // Runs requests until none is left that it may take.
  void worker(uint64_t number, Job job);
  void work(uint64_t id, std::shared_ptr<Fetch> f, http::Request req, std::string redirectMode,
            const std::string& host);
  // Unread body bytes held by the requests, added or given back.
  void hold(int64_t bytes);
  // Calls the script's dispatcher on the loop thread.
  void dispatch(const char* kind, uint64_t id, JS::HandleValueArray more);
  // Runs the bundle in the runtime, once; loop thread.
  bool load(JSContext* cx);
  // The value of the web global `name`, made on first use; loop thread.
  bool resolve(JSContext* cx, JS::HandleString name, JS::MutableHandleValue out);
};

namespace {

// A filter refusal, as the script reads it.
Error refused(std::string_view host) { return Errorf("host %q is not in the plugin's network permission", host); }

bool throwType(JSContext* cx, const std::string& message) {
  JS::RootedString text(cx, engine::detail::NewString(cx, message));
  if (!text) return false;
  JS::RootedValue err(cx);
  JS::RootedObject stack(cx);
  JS::RootedString file(cx, JS_GetEmptyString(cx));
  if (!JS::CreateError(cx, JSEXN_TYPEERR, stack, file, 0, 0, nullptr, text, JS::NothingHandleValue, &err)) return false;
  JS_SetPendingException(cx, err);
  return false;
}

// Header names and values are byte strings, as the web platform has them:
// each byte becomes one code unit, whatever its encoding.
JSString* byteString(JSContext* cx, std::string_view bytes) {
  return JS_NewStringCopyN(cx, bytes.data(), bytes.size());
}

Interfaces::State* stateOf(JSContext* cx) {
  if (!current) JS_ReportErrorASCII(cx, "the web interfaces are closed");
  return current;
}

JSObject* newBytes(JSContext* cx, std::string_view data) {
  JS::RootedObject array(cx, JS_NewUint8Array(cx, data.size()));
  if (!array || data.empty()) return array;
  JS::AutoCheckCannotGC nogc;
  bool shared = false;
  uint8_t* dst = JS_GetUint8ArrayData(array, &shared, nogc);
  std::memcpy(dst, data.data(), data.size());
  return array;
}

// The bytes of a typed array or view; false when `v` is none.
bool bytesOf(JS::HandleValue v, std::string& out) {
  if (!v.isObject()) return false;
  JSObject* obj = &v.toObject();
  if (!JS_IsArrayBufferViewObject(obj)) return false;
  size_t length = 0;
  bool shared = false;
  uint8_t* data = nullptr;
  js::GetArrayBufferViewLengthAndData(obj, &length, &shared, &data);
  out.assign(reinterpret_cast<const char*>(data), length);
  return true;
}

bool toText(JSContext* cx, JS::HandleValue v, std::string& out) {
  JS::RootedString s(cx, JS::ToString(cx, v));
  if (!s) return false;
  out = ToUtf8(cx, s);
  return true;
}

// send(method, url, [name, value, ...], body or null, redirect) -> id
bool sendNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Interfaces::State* s = stateOf(cx);
  if (!s) return false;
  http::Request req;
  std::string redirect;
  if (!toText(cx, args.get(0), req.method) || !toText(cx, args.get(1), req.url)) return false;
  if (!toText(cx, args.get(4), redirect)) return false;
  if (args.get(2).isObject()) {
    JS::RootedObject list(cx, &args.get(2).toObject());
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, list, &length)) return false;
    JS::RootedValue name(cx), value(cx);
    for (uint32_t i = 0; i + 1 < length; i += 2) {
      std::string n, v;
      if (!JS_GetElement(cx, list, i, &name) || !JS_GetElement(cx, list, i + 1, &value)) return false;
      if (!toText(cx, name, n) || !toText(cx, value, v)) return false;
      req.headers.Add(n, std::move(v));
    }
  }
  bytesOf(args.get(3), req.body);

  if (!s->options.client) return throwType(cx, "fetch failed: this plugin has no network access");
  auto url = http::ParseUrl(req.url);
  if (!url) return throwType(cx, Sprintf("fetch failed: %v", url.error()));
  if (s->options.filter) {
    if (!s->options.filter(url->host)) return throwType(cx, Sprintf("fetch failed: %v", refused(url->host)));
    const std::string host = req.headers.Get("Host");
    if (!host.empty() && !s->options.filter(host)) return throwType(cx, Sprintf("fetch failed: %v", refused(host)));
  }

  auto f = std::make_shared<Fetch>();
  req.cancel = f->cancel;
  uint64_t id = 0;
  {
    std::lock_guard lock(s->mu);
    if (s->closed) return throwType(cx, "fetch failed: the plugin is closing");
    id = s->nextId++;
  }
  std::string host = url->host;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  try {
    s->submit({id, f, std::move(req), std::move(redirect), std::move(host)});
  } catch (const std::system_error& e) {
    return throwType(cx, Sprintf("fetch failed: the request could not start: %s", e.what()));
  }
  args.rval().setNumber(static_cast<double>(id));
  return true;
}

std::shared_ptr<Fetch> fetchOf(Interfaces::State* s, const JS::CallArgs& args) {
  if (!args.get(0).isNumber()) return nullptr;
  const auto id = static_cast<uint64_t>(args.get(0).toNumber());
  std::lock_guard lock(s->mu);
  auto it = s->fetches.find(id);
  return it == s->fetches.end() ? nullptr : it->second;
}

void forget(Interfaces::State* s, const JS::CallArgs& args) {
  std::lock_guard lock(s->mu);
  s->fetches.erase(static_cast<uint64_t>(args.get(0).toNumber()));
}

// read(id) -> bytes, null at the end, or undefined when none are there yet
// (a "data" dispatch follows); throws when the body failed.
bool readNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Interfaces::State* s = stateOf(cx);
  if (!s) return false;
  std::shared_ptr<Fetch> f = fetchOf(s, args);
  if (!f) {
    args.rval().setNull();
    return true;
  }
  std::string chunk;
  Error err;
  bool end = false;
  {
    std::lock_guard lock(f->mu);
    if (!f->unread.empty()) {
      chunk.swap(f->unread);
    } else if (f->done) {
      end = true;
      err = f->err;
    } else {
      f->wanted = true;
      args.rval().setUndefined();
      return true;
    }
  }
  f->cv.notify_all();
  s->hold(-static_cast<int64_t>(chunk.size()));
  if (end) {
    forget(s, args);
    if (err) return throwType(cx, Sprintf("fetch failed: %v", err));
    args.rval().setNull();
    return true;
  }
  JSObject* bytes = newBytes(cx, chunk);
  if (!bytes) return false;
  args.rval().setObject(*bytes);
  return true;
}

// cancel(id): the script no longer wants the response.
bool cancelNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  Interfaces::State* s = stateOf(cx);
  if (!s) return false;
  if (std::shared_ptr<Fetch> f = fetchOf(s, args)) {
    size_t held = 0;
    {
      std::lock_guard lock(f->mu);
      f->dropped = true;
      held = f->unread.size();
      f->unread.clear();
    }
    s->hold(-static_cast<int64_t>(held));
    f->cv.notify_all();
    f->cancel.Cancel();
    forget(s, args);
  }
  return true;
}

bool setDispatcherNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Interfaces::State* s = stateOf(cx);
  if (!s) return false;
  if (!args.get(0).isObject() || !JS::IsCallable(&args.get(0).toObject())) {
    JS_ReportErrorASCII(cx, "the dispatcher must be a function");
    return false;
  }
  s->dispatcher.emplace(cx, &args.get(0).toObject());
  args.rval().setUndefined();
  return true;
}

// encode(text) -> UTF-8 bytes; lone surrogates become U+FFFD.
bool encodeNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString str(cx, JS::ToString(cx, args.get(0)));
  if (!str) return false;
  JSLinearString* linear = JS_EnsureLinearString(cx, str);
  if (!linear) return false;
  const size_t length = JS::GetDeflatedUTF8StringLength(linear);
  JS::RootedObject array(cx, JS_NewUint8Array(cx, length));
  if (!array) return false;
  if (length > 0) {
    std::string buffer(length, '\0');
    auto done = JS_EncodeStringToUTF8BufferPartial(cx, str, mozilla::Span<char>(buffer.data(), buffer.size()));
    if (!done) {
      JS_ReportOutOfMemory(cx);
      return false;
    }
    JS::AutoCheckCannotGC nogc;
    bool shared = false;
    std::memcpy(JS_GetUint8ArrayData(array, &shared, nogc), buffer.data(), length);
  }
  args.rval().setObject(*array);
  return true;
}

// encodeInto(text, bytes) -> [read, written]
bool encodeIntoNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString str(cx, JS::ToString(cx, args.get(0)));
  if (!str) return false;
  if (!args.get(1).isObject() || !JS_IsTypedArrayObject(&args.get(1).toObject())) {
    return throwType(cx, "encodeInto needs a Uint8Array");
  }
  JS::RootedObject target(cx, &args.get(1).toObject());
  size_t length = 0;
  bool shared = false;
  uint8_t* data = nullptr;
  if (!JS_GetObjectAsUint8Array(target, &length, &shared, &data)) return throwType(cx, "encodeInto needs a Uint8Array");
  // The engine may move the array's contents while it encodes; encode into
  // a buffer of our own and copy.
  std::string buffer(length, '\0');
  auto done = JS_EncodeStringToUTF8BufferPartial(cx, str, mozilla::Span<char>(buffer.data(), buffer.size()));
  if (!done) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  size_t read = 0, written = 0;
  mozilla::Tie(read, written) = *done;
  if (written > 0) {
    JS_GetObjectAsUint8Array(target, &length, &shared, &data);
    std::memcpy(data, buffer.data(), std::min(written, length));
  }
  JS::RootedValueArray<2> pair(cx);
  pair[0].setNumber(static_cast<double>(read));
  pair[1].setNumber(static_cast<double>(written));
  JSObject* result = JS::NewArrayObject(cx, pair);
  if (!result) return false;
  args.rval().setObject(*result);
  return true;
}

// Decodes UTF-8 as the Encoding Standard does: each maximal invalid
// subpart becomes one U+FFFD. False on the first error when `fatal`.
bool decodeUtf8(const uint8_t* p, size_t n, bool fatal, std::u16string& out) {
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      i++;
      continue;
    }
    int need = 0;
    uint32_t cp = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      if (fatal) return false;
      out.push_back(0xFFFD);
      i++;
      continue;
    }
    size_t j = i + 1;
    bool bad = false;
    for (int k = 0; k < need; k++, j++) {
      if (j >= n || p[j] < lo || p[j] > hi) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (p[j] & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    if (bad) {
      if (fatal) return false;
      out.push_back(0xFFFD);
      i = j;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return true;
}

// decode(bytes, fatal) -> text
bool decodeNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string bytes;
  if (!args.get(0).isUndefined() && !bytesOf(args.get(0), bytes)) return throwType(cx, "decode needs bytes");
  std::u16string text;
  if (!decodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), JS::ToBoolean(args.get(1)), text)) {
    return throwType(cx, "The encoded data was not valid for encoding utf-8");
  }
  JSString* str = JS_NewUCStringCopyN(cx, text.data(), text.size());
  if (!str) return false;
  args.rval().setString(str);
  return true;
}

// clone(value) -> a structured clone of it.
bool cloneNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedValue value(cx, args.get(0));
  return JS_StructuredClone(cx, value, args.rval(), nullptr, nullptr);
}

const JSFunctionSpec kNatives[] = {
    JS_FN("send", sendNative, 5, 0),
    JS_FN("read", readNative, 1, 0),
    JS_FN("cancel", cancelNative, 1, 0),
    JS_FN("setDispatcher", setDispatcherNative, 1, 0),
    JS_FN("encode", encodeNative, 1, 0),
    JS_FN("encodeInto", encodeIntoNative, 2, 0),
    JS_FN("decode", decodeNative, 2, 0),
    JS_FN("clone", cloneNative, 1, 0),
    JS_FS_END};

// The globals the bundle gives, each a stand-in until a script first
// touches it. Every name here has an entry in the bundle's table.
constexpr const char* kGlobals[] = {
    "DOMException", "TextEncoder", "TextDecoder", "atob", "btoa", "Event", "CustomEvent", "EventTarget",
    "AbortController", "AbortSignal", "ReadableStream", "ReadableStreamDefaultReader", "ReadableStreamBYOBReader",
    "ReadableStreamDefaultController", "ReadableByteStreamController", "ReadableStreamBYOBRequest", "WritableStream",
    "WritableStreamDefaultWriter", "WritableStreamDefaultController", "TransformStream",
    "TransformStreamDefaultController", "ByteLengthQueuingStrategy", "CountQueuingStrategy", "URL", "URLSearchParams",
    "Blob", "File", "FormData", "Headers", "Request", "Response", "fetch", "structuredClone"};

void bundleOptions(JS::CompileOptions& options) {
  // Parsed in full once, so that no runtime parses a function of it again.
  options.setFileAndLine("web.js", 1).setForceFullParse();
}

// Transcoded scripts carry the id of the engine build that made them; ours
// are never kept past the process, so one fixed id serves.
bool buildId(JS::BuildIdCharVector* id) { return id->append("vozo-web", 8); }

using BundleBytes = Result<std::shared_ptr<const std::vector<uint8_t>>>;

BundleBytes compileBundle(JSContext* cx) {
  if (!cx) return Error::New("the script engine failed to start");
  JS::SetProcessBuildIdOp(buildId);
  JS::CompileOptions options(cx);
  bundleOptions(options);
  JS::SourceText<mozilla::Utf8Unit> text;
  if (!text.init(cx, embedded::kWebBundle.data(), embedded::kWebBundle.size(), JS::SourceOwnership::Borrowed)) {
    return Error::New(TakeError(cx));
  }
  RefPtr<JS::Stencil> stencil = JS::CompileGlobalScriptToStencil(cx, options, text);
  if (!stencil) return Error::New(TakeError(cx));
  JS::TranscodeBuffer buffer;
  if (JS::EncodeStencil(cx, stencil, buffer) != JS::TranscodeResult::Ok) {
    JS_ClearPendingException(cx);
    return Error::New("the engine could not keep the compiled interfaces");
  }
  return std::make_shared<const std::vector<uint8_t>>(buffer.begin(), buffer.end());
}

// The bundle, compiled once per process on the engine's compiler thread and
// kept in the engine's transcoded form: a runtime decodes it, which costs
// far less than parsing it. The first call starts the compile.
std::shared_future<BundleBytes> bundle() {
  static const std::shared_future<BundleBytes> bytes = [] {
    auto done = std::make_shared<std::promise<BundleBytes>>();
    std::shared_future<BundleBytes> future = done->get_future().share();
    engine::detail::OnCompilerThread([done](JSContext* cx) { done->set_value(compileBundle(cx)); });
    return future;
  }();
  return bytes;
}

bool lazyGet(JSContext* cx, unsigned argc, JS::Value* vp);
bool lazySet(JSContext* cx, unsigned argc, JS::Value* vp);

// The stand-in's name, kept in its functions.
JSString* lazyName(const JS::CallArgs& args) {
  const JS::Value& name = js::GetFunctionNativeReserved(&args.callee(), 0);
  return name.isString() ? name.toString() : nullptr;
}

// Whether the global's `name` is still the stand-in: a script may have
// put a value of its own there.
bool isStandIn(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool& out) {
  JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
  if (!JS_GetOwnPropertyDescriptorById(cx, global, id, &desc)) return false;
  out = false;
  if (desc.isNothing() || !desc->hasGetter() || !desc->getter()) return true;
  JSObject* getter = desc->getter();
  out = JS_ObjectIsFunction(getter) && JS_IsNativeFunction(getter, lazyGet);
  return true;
}

// Replaces the stand-in `id` with a plain global holding `value`, as the web
// platform defines its globals: writable, configurable, not enumerable.
bool settle(JSContext* cx, JS::HandleObject global, JS::HandleId id, JS::HandleValue value) {
  return JS_DefinePropertyById(cx, global, id, value, 0);
}

}  // namespace

void Interfaces::State::work(uint64_t id, std::shared_ptr<Fetch> f, http::Request req, std::string redirectMode,
                             const std::string& host) {
  http::Client client = *options.client;
  auto first = http::ParseUrl(req.url);
  const std::string firstHost = first ? first->host : std::string();
  const std::string firstUrl = first ? first->text : req.url;
  auto filter = options.filter;
  client.checkRedirect = [filter, redirectMode, firstHost](http::Redirect& next) -> Error {
    if (redirectMode == "manual") return http::ErrUseLastResponse();
    if (redirectMode == "error") return Error::New("redirected where the request asked for no redirects");
    // An explicit Host header names the first host only.
    if (next.url.host != firstHost) next.headers.Del("Host");
    if (filter) {
      if (!filter(next.url.host)) return refused(next.url.host);
      const std::string host = next.headers.Get("Host");
      if (!host.empty() && !filter(host)) return refused(host);
    }
    return http::DefaultRedirectPolicy(next);
  };
  req.onResponse = [this, id, f, firstUrl](const http::Response& head) -> Error {
    {
      std::lock_guard lock(f->mu);
      if (f->dropped) return http::ErrCancelled();
      f->headSent = true;
    }
    const bool redirected = head.url != firstUrl;
    rt->Post([this, id, head, redirected](engine::Runtime&) {
      JSContext* cx = rt->cx();
      JS::RootedValueArray<5> more(cx);
      more[4].setBoolean(redirected);
      more[0].setInt32(head.status);
      // "404 Not Found" is status 404 with the text "Not Found".
      const size_t space = head.statusText.find(' ');
      JSString* text = byteString(cx, space == std::string::npos ? "" : head.statusText.substr(space + 1));
      if (!text) return;
      more[1].setString(text);
      JS::RootedValueVector list(cx);
      for (const auto& [name, value] : head.headers.Entries()) {
        JSString* n = byteString(cx, name);
        JSString* v = n ? byteString(cx, value) : nullptr;
        if (!v || !list.append(JS::StringValue(n)) || !list.append(JS::StringValue(v))) return;
      }
      JSObject* array = JS::NewArrayObject(cx, list);
      JSString* url = array ? engine::detail::NewString(cx, head.url) : nullptr;
      if (!url) return;
      more[2].setObject(*array);
      more[3].setString(url);
      dispatch("head", id, more);
    });
    return {};
  };
  req.onBody = [this, id, f, &host](std::string_view chunk) -> Error {
    std::unique_lock lock(f->mu);
    if (f->dropped) return http::ErrCancelled();
    f->unread.append(chunk);
    hold(static_cast<int64_t>(chunk.size()));
    if (f->wanted) {
      f->wanted = false;
      rt->Post([this, id](engine::Runtime&) { dispatch("data", id, JS::HandleValueArray::empty()); });
    }
    auto room = [&] { return f->dropped || f->unread.size() < kWindow; };
    if (!room()) {
      // A body the script does not read gives its place to the next
      // request; the full window it holds counts against the memory limit,
      // which bounds how many wait like this.
      lock.unlock();
      park(host);
      lock.lock();
      f->cv.wait(lock, room);
      lock.unlock();
      unpark(host);
      lock.lock();
    }
    if (f->dropped) return http::ErrCancelled();
    return {};
  };
  Result<http::Response> r = client.Do(req);
  bool headSent = false, wanted = false;
  {
    std::lock_guard lock(f->mu);
    f->done = true;
    if (!r) f->err = r.error();
    headSent = f->headSent;
    wanted = f->wanted;
    f->wanted = false;
  }
  if (!headSent) {
    const std::string message = r ? std::string("no response") : r.error().Message();
    rt->Post([this, id, message](engine::Runtime&) {
      {
        std::lock_guard lock(mu);
        fetches.erase(id);
      }
      JSContext* cx = rt->cx();
      JS::RootedValueArray<1> more(cx);
      JSString* text = engine::detail::NewString(cx, "fetch failed: " + message);
      if (!text) return;
      more[0].setString(text);
      dispatch("fail", id, more);
    });
  } else if (wanted) {
    rt->Post([this, id](engine::Runtime&) { dispatch("data", id, JS::HandleValueArray::empty()); });
  }
}

void Interfaces::State::hold(int64_t bytes) {
  if (bytes != 0) rt->AddExternal(bytes);
}

std::optional<Interfaces::State::Job> Interfaces::State::next() {
  if (closed || running >= kMaxRunning) return std::nullopt;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (perHost[it->host] >= kMaxPerHost) continue;
    Job job = std::move(*it);
    queue.erase(it);
    running++;
    perHost[job.host]++;
    return job;
  }
  return std::nullopt;
}

void Interfaces::State::finished(const std::string& host) {
  running--;
  if (--perHost[host] == 0) perHost.erase(host);
}

bool Interfaces::State::spawn() {
  std::optional<Job> first = next();
  if (!first) return true;  // a running worker takes the rest as it finishes
  auto job = std::make_shared<Job>(std::move(*first));
  const uint64_t number = nextWorker++;
  try {
    threads.emplace(number, std::thread([this, number, job] { worker(number, std::move(*job)); }));
  } catch (const std::system_error&) {
    finished(job->host);
    queue.push_front(std::move(*job));
    return false;
  }
  return true;
}

void Interfaces::State::submit(Job job) {
  std::lock_guard lock(mu);
  const uint64_t id = job.id;
  fetches.emplace(id, job.f);
  queue.push_back(std::move(job));
  if (spawn() || running > 0) return;
  // Nothing runs that would take it later.
  fetches.erase(id);
  std::erase_if(queue, [id](const Job& j) { return j.id == id; });
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread for it");
}

void Interfaces::State::park(const std::string& host) {
  std::lock_guard lock(mu);
  finished(host);
  spawn();
}

void Interfaces::State::unpark(const std::string& host) {
  std::lock_guard lock(mu);
  running++;
  perHost[host]++;
}

void Interfaces::State::worker(uint64_t number, Job job) {
  for (;;) {
    work(job.id, std::move(job.f), std::move(job.req), std::move(job.redirect), job.host);
    std::lock_guard lock(mu);
    finished(job.host);
    std::optional<Job> more = next();
    if (!more) break;
    job = std::move(*more);
  }
  // The loop joins this thread; once the loop has ended, the end of the
  // interfaces does.
  rt->Post([this, number](engine::Runtime&) { reap(number); });
}

void Interfaces::State::dispatch(const char* kind, uint64_t id, JS::HandleValueArray more) {
  if (!dispatcher) return;
  JSContext* cx = rt->cx();
  JS::RootedValueVector args(cx);
  JSString* k = JS_NewStringCopyZ(cx, kind);
  if (!k || !args.append(JS::StringValue(k)) || !args.append(JS::NumberValue(static_cast<double>(id)))) return;
  for (size_t i = 0; i < more.length(); i++) {
    if (!args.append(more[i])) return;
  }
  JS::RootedObject fn(cx, *dispatcher);
  JS::RootedValue rval(cx);
  if (!JS::Call(cx, JS::UndefinedHandleValue, fn, args, &rval)) rt->ReportPending();
}

bool Interfaces::State::load(JSContext* cx) {
  if (globals) return true;
  const BundleBytes& bytes = bundle().get();
  if (!bytes) {
    JS_ReportErrorUTF8(cx, "the web interfaces failed to load: %s", bytes.error().Message().c_str());
    return false;
  }
  JS::CompileOptions options(cx);
  bundleOptions(options);
  JS::DecodeOptions decode(options);
  decode.borrowBuffer = true;  // the bytes live as long as the process
  JS::Stencil* raw = nullptr;
  const std::vector<uint8_t>& data = **bytes;
  if (JS::DecodeStencil(cx, decode, JS::TranscodeRange(data.data(), data.size()), &raw) != JS::TranscodeResult::Ok ||
      !raw) {
    if (!JS_IsExceptionPending(cx)) JS_ReportErrorASCII(cx, "the web interfaces failed to load");
    return false;
  }
  RefPtr<JS::Stencil> stencil = already_AddRefed<JS::Stencil>(raw);
  JS::InstantiateOptions instantiate(options);
  JS::RootedScript script(cx, JS::InstantiateGlobalStencil(cx, instantiate, stencil));
  if (!script) return false;
  // The bundle takes the natives off the global as it starts and leaves its
  // table of globals on them.
  JS::RootedObject global(cx, rt->global());
  JS::RootedObject host(cx, *natives);
  if (!JS_DefineProperty(cx, global, "__vozoWebNative", host, 0)) return false;
  JS::RootedValue rval(cx);
  if (!JS_ExecuteScript(cx, script, &rval)) return false;
  JS::RootedValue table(cx);
  if (!JS_GetProperty(cx, host, "globals", &table)) return false;
  if (!table.isObject()) {
    JS_ReportErrorASCII(cx, "the web interfaces gave no globals");
    return false;
  }
  globals.emplace(cx, &table.toObject());
  return true;
}

bool Interfaces::State::resolve(JSContext* cx, JS::HandleString name, JS::MutableHandleValue out) {
  if (!load(cx)) return false;
  JS::RootedId id(cx);
  if (!JS_StringToId(cx, name, &id)) return false;
  JS::RootedObject table(cx, *globals);
  JS::RootedValue make(cx);
  if (!JS_GetPropertyById(cx, table, id, &make)) return false;
  if (!make.isObject() || !JS::IsCallable(&make.toObject())) {
    JS_ReportErrorUTF8(cx, "the web interfaces have no %s", ToUtf8(cx, name).c_str());
    return false;
  }
  if (!JS::Call(cx, JS::UndefinedHandleValue, make, JS::HandleValueArray::empty(), out)) return false;
  // Making one global may have settled this one already (a module that
  // touched it while it loaded), or the script may have replaced it.
  JS::RootedObject global(cx, rt->global());
  bool standIn = false;
  if (!isStandIn(cx, global, id, standIn)) return false;
  if (!standIn) return JS_GetPropertyById(cx, global, id, out);
  return settle(cx, global, id, out);
}

namespace {

bool lazyGet(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Interfaces::State* s = stateOf(cx);
  if (!s) return false;
  JS::RootedString name(cx, lazyName(args));
  if (!name) return false;
  return s->resolve(cx, name, args.rval());
}

// A script that assigns a web global before it used it keeps its value.
bool lazySet(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString name(cx, lazyName(args));
  if (!name) return false;
  JS::RootedId id(cx);
  if (!JS_StringToId(cx, name, &id)) return false;
  JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
  args.rval().setUndefined();
  return settle(cx, global, id, args.get(0));
}

}  // namespace

void Interfaces::State::reap(uint64_t worker) {
  std::thread t;
  {
    std::lock_guard lock(mu);
    auto it = threads.find(worker);
    if (it == threads.end()) return;
    t = std::move(it->second);
    threads.erase(it);
  }
  if (t.joinable()) t.join();
}

void Interfaces::State::shutdown(bool join) {
  std::map<uint64_t, std::shared_ptr<Fetch>> open;
  std::map<uint64_t, std::thread> workers;
  std::deque<Job> waiting;
  {
    std::lock_guard lock(mu);
    closed = true;
    open = fetches;
    waiting.swap(queue);
    if (join) workers.swap(threads);
  }
  waiting.clear();
  for (auto& [id, f] : open) {
    {
      std::lock_guard lock(f->mu);
      f->dropped = true;
    }
    f->cv.notify_all();
    f->cancel.Cancel();
  }
  for (auto& [number, t] : workers) {
    if (t.joinable()) t.join();
  }
}

Interfaces::Interfaces(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  Prepare();
}

Interfaces::~Interfaces() { state_->shutdown(false); }

void Interfaces::Close() { state_->shutdown(false); }

Error Interfaces::Install(engine::Runtime& runtime) {
  auto& rt = static_cast<RuntimeImpl&>(runtime);
  JSContext* cx = rt.cx();
  std::shared_ptr<State> s = state_;
  s->rt = &rt;
  current = s.get();
  rt.AtEnd([s] {
    s->shutdown(true);
    s->dispatcher.reset();
    s->globals.reset();
    s->natives.reset();
    if (current == s.get()) current = nullptr;
  });

  JS::RootedObject natives(cx, JS_NewPlainObject(cx));
  if (!natives || !JS_DefineFunctions(cx, natives, kNatives)) return Errorf("web interfaces: %s", TakeError(cx));
  s->natives.emplace(cx, natives);
  // Only stand-ins now: the bundle runs when a script first needs it.
  JS::RootedObject global(cx, rt.global());
  for (const char* name : kGlobals) {
    JS::RootedString text(cx, JS_AtomizeString(cx, name));
    if (!text) return Errorf("web interfaces: %s", TakeError(cx));
    JS::RootedObject getter(cx), setter(cx);
    if (JSFunction* fn = js::NewFunctionWithReserved(cx, lazyGet, 0, 0, name)) getter = JS_GetFunctionObject(fn);
    if (JSFunction* fn = getter ? js::NewFunctionWithReserved(cx, lazySet, 1, 0, name) : nullptr) {
      setter = JS_GetFunctionObject(fn);
    }
    if (!setter) return Errorf("web interfaces: %s", TakeError(cx));
    js::SetFunctionNativeReserved(getter, 0, JS::StringValue(text));
    js::SetFunctionNativeReserved(setter, 0, JS::StringValue(text));
    if (!JS_DefineProperty(cx, global, name, getter, setter, 0)) return Errorf("web interfaces: %s", TakeError(cx));
  }
  return {};
}

void Prepare() { bundle(); }

}  // namespace vozo::plugin::web

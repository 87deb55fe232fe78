#include "ffmpeg/libraries.h"

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <type_traits>

#include "music/format.h"
#include "music/log.h"

namespace vozo::ffmpeg {
namespace {

std::atomic<bool> loaded{false};

struct outcome {
  functions table;
  Error err;
};

// The sonames the headers were built against: another major version lays
// out its structures differently.
std::string soname(const char* lib, int major) { return Sprintf("lib%s.so.%d", lib, major); }

outcome load() {
  outcome out;
  // Libraries in dependency order, so that each finds the one below it
  // already loaded; they stay for the life of the process.
  void* avutil = nullptr;
  void* avcodec = nullptr;
  void* avformat = nullptr;
  const std::pair<void**, std::string> libs[] = {
      {&avutil, soname("avutil", LIBAVUTIL_VERSION_MAJOR)},
      {&avcodec, soname("avcodec", LIBAVCODEC_VERSION_MAJOR)},
      {&avformat, soname("avformat", LIBAVFORMAT_VERSION_MAJOR)},
  };
  for (const auto& [handle, name] : libs) {
    *handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!*handle) {
      const char* why = ::dlerror();
      out.err = Errorf("loading %s: %s", name, why ? why : "unknown error");
      return out;
    }
  }
  auto bind = [&](void* lib, auto& slot, const char* name) {
    if (out.err) return;
    void* sym = ::dlsym(lib, name);
    if (!sym) {
      out.err = Errorf("FFmpeg has no %s", name);
      return;
    }
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(sym);
  };
#define VOZO_FFMPEG_BIND(lib, name) bind(lib, out.table.name, #name);
  VOZO_FFMPEG_FUNCTIONS(VOZO_FFMPEG_BIND)
#undef VOZO_FFMPEG_BIND
  if (out.err) {
    log::Printf("codecs: %v", out.err);
  } else {
    loaded.store(true, std::memory_order_release);
  }
  return out;
}

const outcome& once() {
  static const outcome o = load();
  return o;
}

}  // namespace

Error Load() { return once().err; }

const functions& fn() {
  const outcome& o = once();
  if (o.err) log::Fatalf("codecs: %v", o.err);
  return o.table;
}

bool Loaded() { return loaded.load(std::memory_order_acquire); }

}  // namespace vozo::ffmpeg

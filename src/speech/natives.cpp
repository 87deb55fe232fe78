/*
 * Finds the sherpa-onnx and ONNX Runtime libraries, checks them against the build's table of
 * digests and binds their C functions into a sherpaApi. LibDir picks the folder, SHERPA_ONNX_DIR
 * before the program's own speech folder. loadLibs opens the libraries from the folder it is
 * given, and load keeps its first outcome for the process. The overrides for tests sit behind
 * testMu and change what Natives and speechDir return.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "music/file_handle.h"
#include "music/format.h"
#include "music/log.h"
#include "speech/internal.h"

#ifndef VOZO_SPEECH_BUILD_DIR
#define VOZO_SPEECH_BUILD_DIR ""
#endif

namespace vozo::speech {

namespace {

// The build writes this table from the same one it checks the copied files
// against, so the program and its speech folder cannot disagree.
const NativeFile kNatives[] = {
#include "speech_natives.inc"
};

const char* const kSherpaLib = "libsherpa-onnx-c-api.so";
const char* const kRuntimeLib = "libonnxruntime.so";

std::mutex testMu;
// nullopt means the built-in table; an empty list acts as a build without libraries.
std::optional<std::vector<NativeFile>> testNatives;  // guarded by testMu
std::optional<fs::path> testDir;                     // guarded by testMu

// Unset and empty come back alike, so callers need one test.
std::string envDir() {
  const char* v = std::getenv("SHERPA_ONNX_DIR");
  return v ? std::string(v) : std::string();
}

fs::path exeDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

// Looks for presence only; digests are left to loadLibs. Without the first test an empty table
// would make any folder qualify.
bool holdsNatives(const fs::path& dir, const std::vector<NativeFile>& natives) {
  if (natives.empty()) return false;
  for (const NativeFile& f : natives) {
    std::error_code ec;
    if (!fs::is_regular_file(dir / f.name, ec)) return false;
  }
  return true;
}

}  // namespace

const Error& ErrNoLibrary() {
  static const Error e = Error::New("speech: no sherpa-onnx for this platform");
  return e;
}

std::vector<NativeFile> Natives() {
  {
    std::lock_guard lock(testMu);
    if (testNatives) return *testNatives;
  }
  return std::vector<NativeFile>(std::begin(kNatives), std::end(kNatives));
}

void SetNativesForTest(std::optional<std::vector<NativeFile>> natives, std::optional<fs::path> dir) {
  std::lock_guard lock(testMu);
  testNatives = std::move(natives);
  testDir = std::move(dir);
}

fs::path speechDir() {
  {
    // The lock ends with this block: Natives takes the same mutex, and a std::mutex cannot be
    // locked twice by one thread.
    std::lock_guard lock(testMu);
    if (testDir) return *testDir;
  }
  const std::vector<NativeFile> natives = Natives();
  const fs::path exe = exeDir();
  const fs::path places[] = {exe / "speech", fs::path(VOZO_SPEECH_BUILD_DIR), exe / ".." / "lib" / "vozo-music" / "speech"};
  for (const fs::path& dir : places) {
    // The path is tidied as text: /usr/bin/../lib/vozo-music/speech becomes
    // /usr/lib/vozo-music/speech.
    if (!dir.empty() && holdsNatives(dir, natives)) return dir.lexically_normal();
  }
  // Nothing was found, but messages about missing libraries still need a folder to name.
  return exe / "speech";
}

fs::path LibDir() {
  const std::string env = envDir();
  return env.empty() ? speechDir() : fs::path(env);
}

// Tells whether libraries are expected, not whether their files are there: with a filled table it
// stays true when the folder is missing. Only the first call writes a log line, while the answer
// is worked out each time.
bool Available() {
  const std::string env = envDir();
  const bool carried = !Natives().empty();
  static std::once_flag told;
  std::call_once(told, [&] {
    if (!env.empty()) {
      log::Printf("speech: libraries from SHERPA_ONNX_DIR %s", env);
    } else if (carried && holdsNatives(speechDir(), Natives())) {
      log::Printf("speech: available, libraries in %s", speechDir().string());
    } else if (carried) {
      log::Printf("speech: the libraries are missing from %s; reinstall the program", speechDir().string());
    } else {
      log::Print("speech: not available in this build");
    }
  });
  return carried || !env.empty();
}

// The empty result on failure equals no real digest, so callers treat an unreadable file like a
// damaged one.
std::string digest(const fs::path& path) {
  Result<fileHandle> f = fileHandle::openRead(path);
  if (!f) return {};
  Sha256 sum;
  std::string buf(256 * 1024, '\0');
  for (;;) {
    const ssize_t n = ::read(f->get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (n == 0) break;
    sum.Add(std::string_view(buf.data(), static_cast<size_t>(n)));
  }
  return sum.Hex();
}

Result<std::unique_ptr<const sherpaApi>> loadLibs(const fs::path& dir) {
  const bool fromEnv = !envDir().empty();
  const std::vector<NativeFile> natives = Natives();
  if (natives.empty() && !fromEnv) return ErrNoLibrary();
  if (!fromEnv) {
    for (const NativeFile& f : natives) {
      if (digest(dir / f.name) != f.sha256) {
        return Errorf("speech: %s is not the one that came with the program; reinstall the program", f.name);
      }
    }
  }
  // The engine finds its runtime by name once the runtime is loaded by path.
  const fs::path runtime = dir / kRuntimeLib;
  // RTLD_NOW resolves symbols here, so that a missing one fails the load rather than a later call.
  // The handle is not kept because the library is never closed.
  if (!::dlopen(runtime.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    const char* why = ::dlerror();
    return Errorf("speech: loading %s: %s", kRuntimeLib, why ? why : "unknown error");
  }
  const fs::path engine = dir / kSherpaLib;
  void* lib = ::dlopen(engine.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    return Errorf("speech: loading %s: %s", kSherpaLib, why ? why : "unknown error");
  }
  // Loaded libraries stay for the life of the process.
  auto api = std::make_unique<sherpaApi>();
  bool missing = false;
  std::string missingName;
  // After the first missing name the remaining binds do nothing, so the error names that one.
  auto bind = [&](auto& slot, const char* name) {
    if (missing) return;
    void* sym = ::dlsym(lib, name);
    if (!sym) {
      missing = true;
      missingName = name;
      return;
    }
    // dlsym knows nothing of types: the slot's type in sherpaApi must agree with the library's
    // function, and nothing checks it at run time.
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(sym);
  };
#define VOZO_BIND(name) bind(api->name, #name)
  VOZO_BIND(SherpaOnnxCreateOfflineRecognizer);
  VOZO_BIND(SherpaOnnxDestroyOfflineRecognizer);
  VOZO_BIND(SherpaOnnxCreateOfflineStream);
  VOZO_BIND(SherpaOnnxDestroyOfflineStream);
  VOZO_BIND(SherpaOnnxAcceptWaveformOffline);
  VOZO_BIND(SherpaOnnxDecodeOfflineStream);
  VOZO_BIND(SherpaOnnxGetOfflineStreamResult);
  VOZO_BIND(SherpaOnnxDestroyOfflineRecognizerResult);
  VOZO_BIND(SherpaOnnxCreateVoiceActivityDetector);
  VOZO_BIND(SherpaOnnxDestroyVoiceActivityDetector);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorAcceptWaveform);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorEmpty);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorDetected);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorFront);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorPop);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorFlush);
  VOZO_BIND(SherpaOnnxVoiceActivityDetectorReset);
  VOZO_BIND(SherpaOnnxDestroySpeechSegment);
#undef VOZO_BIND
  if (missing) return Errorf("speech: %s has no %s", kSherpaLib, missingName);
  return std::unique_ptr<const sherpaApi>(std::move(api));
}

// The folder of the first call decides and later calls ignore `dir`. A failure is kept as well, so
// a repaired folder is picked up only after a restart. Callers that arrive during the load wait
// for it.
Result<const sherpaApi*> load(const fs::path& dir) {
  // The first result holds for the process: a library once loaded cannot be
  // swapped under recognisers that use it.
  static std::once_flag once;
  static const sherpaApi* api = nullptr;
  static Error failure;
  std::call_once(once, [&] {
    Result<std::unique_ptr<const sherpaApi>> r = loadLibs(dir);
    // Kept for the life of the process, like the libraries it points into.
    if (r) api = r->release();
    else failure = r.error();
  });
  if (!api) return failure;
  return api;
}

}  // namespace vozo::speech

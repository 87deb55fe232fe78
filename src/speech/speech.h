// Offline speech recognition: the native engine libraries that sit beside
// the program, the recognition model the program downloads, the recogniser
// that turns audio into timed text, and the caption lines cut from it.
//
// Nothing here touches a user interface; every call may run on any thread
// unless its comment says otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lyrics/lyrics.h"
#include "music/error.h"
#include "music/http_client.h"
#include "music/result.h"

struct SherpaSpeechSegment;

namespace vozo::speech {

namespace fs = std::filesystem;
using Duration = std::chrono::nanoseconds;

// ---- the native libraries and the voice activity model --------------------

// One file the program carries beside itself in its speech folder.
struct NativeFile {
  std::string name;
  int64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

// The native files of this build, in load order (the detector's model last);
// empty when the build carries none.
std::vector<NativeFile> Natives();

// Where the natives are looked for: the folder named by SHERPA_ONNX_DIR when
// it is set and not empty, else the program's speech folder.
fs::path LibDir();

// Whether recognition can be offered: this build carries the natives, or
// SHERPA_ONNX_DIR names a folder. The first call logs where the libraries
// come from.
bool Available();

// "speech: no sherpa-onnx for this platform"
const Error& ErrNoLibrary();

// ---- the recognition model -------------------------------------------------

// One file of the recognition model.
struct ModelFile {
  std::string name;        // path inside the model folder, "/" between folders
  int64_t size = 0;
  std::string sha256;      // 64 lower-case hex digits
  std::string mirrorPath;  // path below the mirror's base address
};

// The six files of the model, in download order.
std::vector<ModelFile> ModelFiles();

// Where the model comes from. The digests pin the content whatever the
// revision or address.
struct ModelSource {
  // Base address ending in "/", tried first; empty is skipped.
  std::string mirror;
  // Base address of the hub's repository ending in "/resolve/", tried second.
  std::string hub = "https://huggingface.co/csukuangfj2/sherpa-onnx-qwen3-asr-0.6B-int8-2026-03-25/resolve/";
  std::string revision = "main";
  std::vector<ModelFile> files = ModelFiles();
};

// The model folder under the models folder.
fs::path ModelDir(const fs::path& modelsFolder);

// The bytes a download of the whole model moves.
int64_t ModelSize(const std::vector<ModelFile>& files = ModelFiles());

// Whether everything a recogniser needs is in place, judged by sizes alone.
bool Installed(const fs::path& modelsFolder, const std::vector<ModelFile>& files = ModelFiles());

// Called with (bytes done, bytes in all) on the downloading thread.
using DownloadProgress = std::function<void(int64_t done, int64_t total)>;

// Brings every model file into place, resuming part files, each verified by
// its size and SHA-256. Natives are never downloaded: missing or damaged
// ones fail with an error asking for a reinstall. Blocks; cancel through
// `cancel`, which leaves the part files for the next call.
Error Download(const http::CancelToken& cancel, const fs::path& modelsFolder, const ModelSource& source,
               const DownloadProgress& progress);

// Deletes the model folder; the natives stay.
Error Remove(const fs::path& modelsFolder);

// "speech: the download does not match the model"
const Error& ErrBadDownload();
// "speech: the model files are damaged": NewRecognizer found a file that
// does not match; it was deleted, so the model is no longer installed.
const Error& ErrDamagedModel();

// ---- the recogniser --------------------------------------------------------

// One stretch of recognised speech, timed from the start of the episode.
struct Segment {
  Duration Start{};
  Duration End{};
  std::string Text;  // UTF-8, as the recogniser returned it

  friend bool operator==(const Segment&, const Segment&) = default;
};

// What one read of a source gives: interleaved samples written, and the
// error that came with them (ErrEOF() at the end of the audio).
struct ReadResult {
  size_t count = 0;
  Error err;
};

// Audio that Transcribe reads: interleaved 32-bit float frames at any rate
// and channel count.
class Source {
 public:
  virtual ~Source() = default;
  virtual int Channels() = 0;
  virtual int SampleRate() = 0;
  virtual ReadResult Read(std::span<float> samples) = 0;
};

struct sherpaApi;

// One offline recogniser and one voice activity detector. Not safe for use
// by two threads at once; the caller serialises every call, Close included.
class Recognizer {
 public:
  Recognizer() = default;
  Recognizer(Recognizer&& other) noexcept;
  Recognizer& operator=(Recognizer&& other) noexcept;
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;
  ~Recognizer();

  // Destroys both engines; a second call does nothing.
  void Close();
  bool Open() const { return rec_ != nullptr; }

  using OnSegment = std::function<void(const Segment&)>;
  using OnProgress = std::function<void(Duration heard)>;

  // Transcribes `source` from where it stands to its end, or for the span
  // from..until when until is later than from. The caller has placed the
  // source at `from`, which is added to every reported moment. Segments with
  // text and progress (the moment up to which everything was heard) are
  // reported on the calling thread. Returns no error at the end of the audio
  // or the span, ErrCancelled when cancelled, or the source's error.
  Error Transcribe(const http::CancelToken& cancel, Source& source, Duration from, Duration until,
                   const OnSegment& onSegment, const OnProgress& onProgress);

 private:
  friend struct recognizerMaker;
  std::string decode(const ::SherpaSpeechSegment& segment);

  const sherpaApi* api_ = nullptr;
  const void* rec_ = nullptr;
  const void* vad_ = nullptr;
};

// Loads the libraries (once per process), checks the model files' digests
// and makes a recogniser for the model under the models folder.
Result<Recognizer> NewRecognizer(const fs::path& modelsFolder);

// ---- caption lines -------------------------------------------------------

// Every segment's text cut into short timed lines, segment after segment.
std::vector<lyrics::Line> Lines(std::span<const Segment> segments);

// The pieces one text is cut into, trimmed, none empty.
std::vector<std::string> split(std::string_view text);

// The spoken weight of a text: one per East Asian character, one per three
// letters or digits of a word (a last part counting whole).
int spoken(std::string_view text);

}  // namespace vozo::speech

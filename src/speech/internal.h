// The speech area's inner pieces, open to its tests and benchmark.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/hash.h"
#include "speech/sherpa_api.h"
#include "speech/speech.h"

namespace vozo::speech {

// ---- natives ----

// The program's speech folder: beside the executable, else the build tree's,
// else the installed library folder's; the first that holds the natives.
fs::path speechDir();

// Replaces the natives table and the speech folder for the rest of the
// process (nullopt keeps the real one). For tests.
void SetNativesForTest(std::optional<std::vector<NativeFile>> natives, std::optional<fs::path> dir);

// Checks the natives' digests (skipped under SHERPA_ONNX_DIR), opens the
// two libraries by full path and binds the eighteen functions. Not cached:
// `load` is the once-per-process form. The table goes to the caller, who
// keeps it while anything made with it lives (the libraries stay loaded).
Result<std::unique_ptr<const sherpaApi>> loadLibs(const fs::path& dir);
Result<const sherpaApi*> load(const fs::path& dir);

// The SHA-256 of a file as lower-case hex; empty when it cannot be read.
std::string digest(const fs::path& path);

// ---- model ----

// Checks every model file's digest unless a stamp beside them says the same
// file (name, size, modification time) was checked before. A damaged file
// is deleted so that the next download fetches it again.
Error verifyModel(const fs::path& modelDir, const std::vector<ModelFile>& files);

// Fetches `url` into `path` through its ".part" file, resuming what it holds.
Error fetch(const http::CancelToken& cancel, const std::string& url, const fs::path& path, int64_t size,
            const std::string& sha256, const std::function<void(int64_t held)>& progress);

// ---- recogniser ----

struct recognizerOptions {
  const sherpaApi* api = nullptr;
  fs::path modelDir;
  fs::path libDir;
  std::vector<ModelFile> files = ModelFiles();
  bool debug = false;
};

// Makes a recogniser from already-loaded libraries (checks the model first).
Result<Recognizer> newRecognizer(const recognizerOptions& options);

// The detector's configuration as the recogniser fills it; `strings` keeps
// the texts alive (a deque: adding never moves them).
SherpaVadConfig detectorConfig(const fs::path& libDir, bool debug, std::deque<std::string>& strings);

// Threads for the decoder: half the logical processors, 1 to 4.
int decoderThreads(unsigned logical);

// ---- resampler ----

// A windowed-sinc converter from any rate and channel count to 16 kHz mono.
class resampler {
 public:
  // Fails for a rate of 0 or less. 0 channels is read as mono.
  static Result<resampler> make(int rate, int channels);

  // Appends the new 16 kHz samples to `out` (which is not cleared).
  void push(std::vector<float>& out, std::span<const float> input);

  double ratio() const { return ratio_; }
  double cutoff() const { return cutoff_; }
  int half() const { return half_; }
  int channels() const { return channels_; }
  // The filter weight at a distance in input samples.
  double tap(double x) const;

 private:
  int channels_ = 1;
  double ratio_ = 1;
  double cutoff_ = 0.45;
  int half_ = 8;
  std::vector<float> history_;
  int64_t base_ = 0;
  // Weights by phase when the ratio is a fraction with a small denominator:
  // `phases_` rows of 2 * half weights, and each row's sum.
  int phases_ = 0;
  int64_t num_ = 0;  // pos = k * num_ / phases_
  int64_t step_ = 0;
  int64_t k_ = 0;
  std::vector<double> table_;
  std::vector<double> sums_;
};

}  // namespace vozo::speech

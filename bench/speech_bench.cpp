// The speech engine's costs, as "name value" lines:
//   pipeline_rtf  Transcribe over an hour of 44.1 kHz stereo through the
//                 tests' stand-in engine: time over audio time, the
//                 pipeline's own cost (read, mix, resample, feed, callbacks)
//   vad_hour_s    the real detector and model on one thread over an hour of
//                 16 kHz speech and silence fed in 512-sample windows;
//   vad_rtf       the same over audio time (vad_cpu_s: the process's
//                 processor time, steadier on a busy machine)
//   lines_ms      Lines over a 3-hour transcript of 2,500 segments (median
//                 of 21 runs; lines_cpu_ms the thread's processor time)
//   rtf           the real recogniser over a minute of speech when
//                 VOZO_SPEECH_MODEL names the model folder; else "rtf skipped"
// The spoken audio is made with espeak-ng and sox.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "music/hash.h"
#include "speech/internal.h"

using namespace vozo;
using namespace vozo::speech;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds passed on the steady clock, which never jumps when the system's time is set, so a long
// run can't come out negative or stretched.
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Processor seconds of all the process's threads together. The detector reads it before and after
// its loop, so only the difference counts.
double processCpu() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// As processCpu, but for the calling thread alone: work handed to other threads would not show.
double threadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A looped buffer of interleaved samples, `frames` frames long in all.
class loopSource : public Source {
 public:
  // The length comes in frames but left_ counts single samples: 44100 * 60 stereo frames make
  // 5,292,000. Only the loop itself is held in memory, however long the source claims to be.
  loopSource(int rate, int channels, std::vector<float> loop, int64_t frames)
      : rate_(rate), channels_(channels), loop_(std::move(loop)), left_(frames * channels) {}
  int Channels() override { return channels_; }
  int SampleRate() override { return rate_; }
  // Fills `out` from the loop, wrapping as often as needed, and takes what it gave from left_.
  ReadResult Read(std::span<float> out) override {
    size_t n = std::min<size_t>(out.size(), static_cast<size_t>(left_));
    // Whole frames only, or the channels would swap places at the next read: 1001 samples asked
    // for in stereo give 1000.
    n -= n % channels_;
    for (size_t done = 0; done < n;) {
      // Copies up to the loop's end at most. With a loop of 88,200 samples, at_ at 88,000 and n of
      // 1000, the first pass takes 200 and the second 800 from the start.
      const size_t take = std::min(n - done, loop_.size() - at_);
      std::memcpy(out.data() + done, loop_.data() + at_, take * sizeof(float));
      done += take;
      // The modulo keeps at_ below the loop's size, so the next pass has at least one sample to
      // take and the copying ends.
      at_ = (at_ + take) % loop_.size();
    }
    left_ -= static_cast<int64_t>(n);
    // A last short read returns its samples without an error; the end is reported by the call
    // after it, which has none.
    return {n, n == 0 ? ErrEOF() : Error()};
  }

 private:
  int rate_, channels_;
  std::vector<float> loop_;
  int64_t left_;
  size_t at_ = 0;
};

// Spoken sentences at `rate` and `channels`, each followed by `pause` s of
// silence, as 32-bit floats; empty when the tools are missing.
std::vector<float> speech(int rate, int channels, double pause) {
  // A random name keeps runs at the same time out of each other's files.
  const std::string dir = "/tmp/vozo-speech-bench-" + randomHex(4);
  // sox joins files only when their rate and channels agree, so the pause is made at 22050 Hz mono
  // like espeak-ng's output; the wanted rate, channels and float format apply to the joined
  // result. The && chain makes the status zero only if every step worked.
  const std::string cmd = "mkdir -p " + dir + " && espeak-ng -w " + dir + "/a.wav " +
                          "'Podcasts are long, and captions help listeners follow every word that is said.' && " +
                          "espeak-ng -w " + dir + "/b.wav 'The second sentence ends the loop of this benchmark.' && " +
                          "sox -n -r 22050 -c 1 -b 16 " + dir + "/p.wav trim 0 " + std::to_string(pause) + " && sox " +
                          dir + "/a.wav " + dir + "/p.wav " + dir + "/b.wav " + dir + "/p.wav -r " +
                          std::to_string(rate) + " -c " + std::to_string(channels) + " -e floating-point -b 32 " + dir +
                          "/out.wav";
  std::vector<float> out;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(dir + "/out.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find("data");
    // The samples start 8 bytes past the chunk's name: four for "data", four for its size. They
    // are copied, not cast, as the string's bytes need not be aligned for floats.
    if (at != std::string::npos) {
      out.resize((bytes.size() - at - 8) / sizeof(float));
      std::memcpy(out.data(), bytes.data() + at + 8, out.size() * sizeof(float));
    }
  }
  std::system(("rm -rf " + dir).c_str());
  return out;
}

void pipeline() {
#ifdef VOZO_STANDIN_DIR
  const fs::path dir = VOZO_STANDIN_DIR;
  std::vector<NativeFile> table;
  for (const char* name : {"libsherpa-onnx-c-api.so", "libonnxruntime.so"}) {
    table.push_back({name, static_cast<int64_t>(fs::file_size(dir / name)), digest(dir / name)});
  }
  SetNativesForTest(table, dir);
  Result<std::unique_ptr<const sherpaApi>> api = loadLibs(dir);
  SetNativesForTest(std::nullopt, std::nullopt);
  if (!api) {
    std::printf("pipeline_rtf skipped (%s)\n", api.error().Message().c_str());
    return;
  }
  // RTLD_NOLOAD loads nothing new: it gives a handle to the copy already in the process, so the
  // setting below reaches the engine that Transcribe will use.
  void* lib = ::dlopen((dir / "libsherpa-onnx-c-api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  auto periodic = reinterpret_cast<void (*)(int64_t, int64_t)>(::dlsym(lib, "standin_periodic"));
  periodic(16000 * 10, 16000 * 5);  // five seconds of speech in every ten
  recognizerOptions o;
  // Borrowed: `api` owns the table and is declared before `rec`, so it is destroyed after it.
  o.api = api->get();
  o.modelDir = "/nonexistent";
  o.libDir = dir;
  o.files = {};
  Result<Recognizer> rec = newRecognizer(o);
  if (!rec) {
    std::printf("pipeline_rtf skipped (%s)\n", rec.error().Message().c_str());
    return;
  }
  std::vector<float> loop(44100 * 2);
  // One second of fixed, noise-like stereo between -0.5 and 0.5, the same on each run: i = 1 gives
  // 1919 / 2000 - 0.5 = 0.4595.
  for (size_t i = 0; i < loop.size(); i++) loop[i] = static_cast<float>((i * 7919 % 2000) / 2000.0 - 0.5);
  const int64_t hour = 3600;
  loopSource src(44100, 2, loop, 44100 * hour);
  int segments = 0;
  int reports = 0;
  const auto t0 = Clock::now();
  const Error err = rec->Transcribe(
      http::CancelToken(), src, Duration(0), Duration(0), [&](const Segment&) { segments++; },
      [&](Duration) { reports++; });
  const double took = since(t0);
  // The figures are printed after an error too, and then cover only the part that ran.
  if (err) std::printf("pipeline_error %s\n", err.Message().c_str());
  std::printf("pipeline_rtf %.5f\n", took / hour);
  std::printf("pipeline_segments %d\n", segments);
#else
  std::printf("pipeline_rtf skipped (built without tests, so without the stand-in engine)\n");
#endif
}

void detector() {
  ::unsetenv("SHERPA_ONNX_DIR");
  Result<const sherpaApi*> api = load(LibDir());
  if (!api) {
    std::printf("vad_hour_s skipped (%s)\n", api.error().Message().c_str());
    return;
  }
  const std::vector<float> loop = speech(16000, 1, 3.0);
  // An empty loop would make the modulo below divide by zero.
  if (loop.empty()) {
    std::printf("vad_hour_s skipped (espeak-ng or sox missing)\n");
    return;
  }
  // Owns the strings the C config points to, so it must outlive the config's use; a deque leaves
  // its elements in place as it grows.
  std::deque<std::string> keep;
  const SherpaVadConfig config = detectorConfig(LibDir(), false, keep);
  const void* vad = (*api)->SherpaOnnxCreateVoiceActivityDetector(&config, 40.0f);
  const int64_t hour = 16000 * 3600;
  int64_t stretches = 0;
  size_t at = 0;
  std::vector<float> window(512);
  const auto t0 = Clock::now();
  const double c0 = processCpu();
  // 57,600,000 samples make exactly 112,500 windows. `at` carries over between them, so the audio
  // runs on unbroken whatever the loop's length.
  for (int64_t fed = 0; fed < hour; fed += 512) {
    for (size_t i = 0; i < 512; i++, at = (at + 1) % loop.size()) window[i] = loop[at];
    (*api)->SherpaOnnxVoiceActivityDetectorAcceptWaveform(vad, window.data(), 512);
    // Finished stretches are drained after each window. Front hands out a segment that must be
    // destroyed on its own; Pop then removes it from the queue, without which this loop would not
    // end.
    while (!(*api)->SherpaOnnxVoiceActivityDetectorEmpty(vad)) {
      const SherpaSpeechSegment* seg = (*api)->SherpaOnnxVoiceActivityDetectorFront(vad);
      (*api)->SherpaOnnxDestroySpeechSegment(seg);
      (*api)->SherpaOnnxVoiceActivityDetectorPop(vad);
      stretches++;
    }
  }
  // Taken before the detector is destroyed; its creation was before the clock too, so only feeding
  // and draining count.
  const double took = since(t0);
  const double cpu = processCpu() - c0;
  (*api)->SherpaOnnxDestroyVoiceActivityDetector(vad);
  std::printf("vad_hour_s %.2f\n", took);
  std::printf("vad_cpu_s %.2f\n", cpu);
  std::printf("vad_rtf %.5f\n", took / 3600);
  std::printf("vad_stretches %lld\n", static_cast<long long>(stretches));
}

void lines() {
  // Used in turn, 625 times each. Half are Chinese, with full-width marks and no spaces between
  // words.
  const std::string texts[] = {
      "Well, I think that we should go now because it is getting late, and the last train leaves at nine.",
      "今天天气很好。我们去公园吧！然后在湖边走一走，看看新开的花。",
      "That is all for today! Thanks! See you next week, when we talk about the history of radio.",
      "他说：“走吧。”然后离开了。大家都没有说话，只是看着窗外的雨……",
  };
  std::vector<Segment> segs;
  const Duration step = std::chrono::hours(3) / 2500;
  for (int i = 0; i < 2500; i++) {
    segs.push_back({step * i, step * i + step * 9 / 10, texts[i % 4]});
  }
  std::vector<double> runs, cpu;
  size_t count = 0;
  for (int r = 0; r < 21; r++) {
    const auto t0 = Clock::now();
    const double c0 = threadCpu();
    // The result dies within this statement, so freeing it is timed as well. The sizes add up over
    // the runs and are divided by 21 when printed.
    count += Lines(segs).size();
    cpu.push_back((threadCpu() - c0) * 1000);
    runs.push_back(since(t0) * 1000);
  }
  std::sort(runs.begin(), runs.end());
  std::sort(cpu.begin(), cpu.end());
  // Index 10 of 21 sorted runs has ten on each side. The two lists are sorted apart, so the
  // medians may come from different runs.
  std::printf("lines_ms %.3f\n", runs[runs.size() / 2]);
  std::printf("lines_cpu_ms %.3f\n", cpu[cpu.size() / 2]);
  std::printf("lines_count %zu\n", count / 21);
}

void recogniser() {
  const char* folder = std::getenv("VOZO_SPEECH_MODEL");
  // An empty value must be caught too: joined to the file's name it would give a path relative to
  // the working directory.
  if (!folder || !*folder || !fs::exists(fs::path(folder) / "decoder.int8.onnx")) {
    std::printf("rtf skipped\n");
    return;
  }
  Result<const sherpaApi*> api = load(LibDir());
  if (!api) {
    std::printf("rtf skipped (%s)\n", api.error().Message().c_str());
    return;
  }
  // Unlike in pipeline(), `files` keeps its default here.
  recognizerOptions o;
  o.api = *api;
  o.modelDir = folder;
  o.libDir = LibDir();
  Result<Recognizer> rec = newRecognizer(o);
  if (!rec) {
    std::printf("rtf skipped (%s)\n", rec.error().Message().c_str());
    return;
  }
  const std::vector<float> loop = speech(44100, 2, 1.0);
  loopSource src(44100, 2, loop, 44100 * 60);
  // Started once the model is loaded and the speech made, so neither counts.
  const auto t0 = Clock::now();
  // The first segment's text, printed so that a reader can see whether the speech was understood.
  std::string first;
  const Error err = rec->Transcribe(
      http::CancelToken(), src, Duration(0), Duration(0),
      [&](const Segment& s) { if (first.empty()) first = s.Text; }, nullptr);
  if (err) std::printf("rtf_error %s\n", err.Message().c_str());
  std::printf("rtf %.4f\n", since(t0) / 60);
  std::printf("rtf_first_text %s\n", first.c_str());
}

}  // namespace

// Returns 0 even when parts are skipped or fail; only the printed lines tell.
int main() {
  pipeline();
  detector();
  lines();
  recogniser();
  return 0;
}

// The engine libraries: what loading checks, in a child process per case
// (a process loads them once), and the real engine with our records: its
// printed configuration, and its detector on spoken sentences.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "speech_support.h"

namespace vozo::speech::testing {

namespace {

const fs::path kStandin = VOZO_STANDIN_DIR;
const fs::path kPartial = VOZO_STANDIN_PARTIAL_DIR;
const char* const kEngine = "libsherpa-onnx-c-api.so";
const char* const kRuntime = "libonnxruntime.so";

// Sizes and digests are taken from the files themselves, so a table fits its own folder by
// construction; a mismatch is made by pairing it with another folder. A missing file makes
// file_size throw.
std::vector<NativeFile> tableOf(const fs::path& dir) {
  std::vector<NativeFile> out;
  for (const char* name : {kEngine, kRuntime}) {
    out.push_back({name, static_cast<int64_t>(fs::file_size(dir / name)), digest(dir / name)});
  }
  return out;
}

bool loaded(const fs::path& path) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
  // change the answer. The handle adds a reference, which dlclose gives back.
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

}  // namespace

TEST(EngineLoad, ChecksBeforeLoadingAndNamesWhatIsWrong) {
  tempDir tmp;
  const fs::path changed = tmp.path / "changed";
  fs::create_directories(changed);
  for (const char* name : {kEngine, kRuntime}) fs::copy_file(kStandin / name, changed / name);
  {
    // The last byte lies in the section headers, which loading never reads.
    std::fstream f(changed / kRuntime, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(-1, std::ios::end);
    const char last = static_cast<char>(f.get());
    // The read moved the position past the byte, so it is set again before writing; a file stream
    // also needs a seek between reading and writing. The enclosing block closes the file, so the
    // change is on disk before the cases read it.
    f.seekp(-1, std::ios::end);
    f.put(static_cast<char>(last ^ 1));
  }
  struct Case {
    std::string name;
    fs::path dir;
    std::vector<NativeFile> table;
    // When set, it names a folder of the user's own, and the table is not applied to it.
    std::string env;  // SHERPA_ONNX_DIR
    std::string want;  // the error, or "" for a load
  };
  // The first and fourth cases use the same altered folder and table and differ only in the
  // environment, so the altered library must still be loadable. With both files missing, the error
  // names the engine, the first entry of the table.
  const Case cases[] = {
      {"a changed byte", changed, tableOf(kStandin), "",
       "speech: libonnxruntime.so is not the one that came with the program; reinstall the program"},
      {"a missing file", tmp.path / "none", tableOf(kStandin), "",
       "speech: libsherpa-onnx-c-api.so is not the one that came with the program; reinstall the program"},
      {"a missing function", kPartial, tableOf(kPartial), "",
       "speech: libsherpa-onnx-c-api.so has no SherpaOnnxVoiceActivityDetectorFlush"},
      {"an own folder is not checked", changed, tableOf(kStandin), changed.string(), ""},
      {"no natives in this build", kStandin, {}, "", "speech: no sherpa-onnx for this platform"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    const int code = inChild(
        [&] {
          // The environment is settled before LibDir is called below; an inherited value would
          // otherwise decide the folder.
          if (c.env.empty()) ::unsetenv("SHERPA_ONNX_DIR");
          else ::setenv("SHERPA_ONNX_DIR", c.env.c_str(), 1);
          SetNativesForTest(c.table, c.dir);
          Result<const sherpaApi*> first = load(LibDir());
          // A load prints an empty message, so its line is just "result: " and a newline.
          std::fprintf(stderr, "result: %s\n", first ? "" : first.error().Message().c_str());
          // Nothing is loaded before the files pass.
          if (!first && (loaded(c.dir / kRuntime) || loaded(c.dir / kEngine)) && c.want.find("has no") == std::string::npos) {
            // A missing function can be noticed only once the library is in the process, so the
            // condition leaves out the error that says "has no".
            return 3;
          }
          // The first result holds for the process, whatever folder is named later.
          SetNativesForTest(tableOf(kStandin), kStandin);
          Result<const sherpaApi*> again = load(kStandin);
          // The second call names a good folder, so after a failure it would succeed if the first
          // result were not kept.
          if (again.ok() != first.ok()) return 4;
          return 0;
        },
        out);
    // The code tells which step failed: 3 for a library loaded too early, 4 for a result that
    // changed, -1 for a child that died of a signal.
    EXPECT_EQ(code, 0) << out;
    // The newline belongs to the search: without it an empty expected error would match any result
    // line.
    EXPECT_NE(out.find("result: " + c.want + "\n"), std::string::npos) << out;
  }
}

TEST(EngineLoad, DamagedModelFilesAreCaughtBeforeTheEngineSeesThem) {
  tempDir tmp;
  const fs::path model = tmp.path / "model";
  writeText(model / "a.onnx", "weights");
  writeText(model / "tok" / "b.json", "{}");
  // The sizes 7 and 2 are the lengths of the two texts. The last field stays empty because nothing
  // is downloaded here.
  const std::vector<ModelFile> files = {{"a.onnx", 7, sha256Hex("weights"), ""}, {"tok/b.json", 2, sha256Hex("{}"), ""}};
  std::string out;
  const int code = inChild(
      [&] {
        SetNativesForTest(tableOf(kStandin), kStandin);
        // The recognizer options take a plain pointer from this result, so it has to outlive the
        // recognizers made below.
        Result<std::unique_ptr<const sherpaApi>> api = loadLibs(kStandin);
        if (!api) return 2;
        // This finds the engine that loadLibs has already brought in, so the function looked up
        // next reads the state of the library the recognizer uses.
        void* lib = ::dlopen((kStandin / kEngine).c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto threads = reinterpret_cast<int32_t (*)()>(::dlsym(lib, "standin_threads"));
        recognizerOptions o;
        o.api = api->get();
        o.modelDir = model;
        o.libDir = kStandin;
        o.files = files;
        // The first recognizer must succeed on good files. That pass also sets up the second one,
        // which must not rely on it once a file has changed.
        if (!newRecognizer(o).ok()) return 3;
        if (threads() == 0) return 4;
        // The same size, other bytes: checked again, refused, and removed so
        // that the next download fetches it.
        writeText(model / "a.onnx", "weighs!");
        Result<Recognizer> r = newRecognizer(o);
        std::fprintf(stderr, "result: %s\n", r ? "" : r.error().Message().c_str());
        // Code 5 means that the damaged file was refused but left in place.
        return fs::exists(model / "a.onnx") ? 5 : 0;
      },
      out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("result: speech: the model files are damaged\n"), std::string::npos) << out;
  // The stamp file is read here after the child has ended. The entry of the undamaged file, its
  // name and size 2 parted by tabs, must still be there after the other was refused.
  EXPECT_NE(readText(model / ".verified").find("tok/b.json\t2\t"), std::string::npos);
}

TEST(ModelCheck, AStampSparesUnchangedFilesOnly) {
  tempDir tmp;
  writeText(tmp.path / "a.onnx", "weights");
  std::vector<ModelFile> files = {{"a.onnx", 7, sha256Hex("weights"), ""}};
  ASSERT_FALSE(verifyModel(tmp.path, files));
  // Checked once and unchanged since: not read again, whatever the table says now.
  files[0].sha256 = sha256Hex("other");
  EXPECT_FALSE(verifyModel(tmp.path, files));
  // Written again: read again, refused and removed.
  fs::remove(tmp.path / "a.onnx");
  writeText(tmp.path / "a.onnx", "weighs");
  // The table now agrees with the six bytes of "weighs", so the size passes and the refusal has to
  // come from the digest.
  files[0].size = 6;
  EXPECT_EQ(verifyModel(tmp.path, files), ErrDamagedModel());
  EXPECT_FALSE(fs::exists(tmp.path / "a.onnx"));
  // The file was removed by the call before, so this one shows that a missing file gives the same
  // error as a damaged one.
  EXPECT_EQ(verifyModel(tmp.path, files), ErrDamagedModel());
}

TEST(RealEngine, PrintsOurValuesAndRefusesAMissingModelWithoutEndingTheProcess) {
  tempDir tmp;
  std::string out;
  const int code = inChild(
      [&] {
        ::unsetenv("SHERPA_ONNX_DIR");
        Result<const sherpaApi*> api = load(LibDir());
        if (!api) {
          std::fprintf(stderr, "load: %s\n", api.error().Message().c_str());
          return 2;
        }
        recognizerOptions o;
        o.api = *api;
        // This folder is never created, so the engine is given paths to files that do not exist.
        o.modelDir = tmp.path / "qwen3-asr-0.6b-int8";
        o.libDir = LibDir();
        // With an empty list our own check has nothing to refuse, and the missing model gets as
        // far as the engine.
        o.files = {};
        // Debug makes the engine print the configuration it received, which is what the parent
        // compares.
        o.debug = true;
        Result<Recognizer> r = newRecognizer(o);
        std::fprintf(stderr, "result: %s\n", r ? "" : r.error().Message().c_str());
        // Holds the strings that the C record points into, so it has to live as long as the
        // record. A deque does not move its elements when more are added at the end.
        std::deque<std::string> keep;
        const SherpaVadConfig vc = detectorConfig(LibDir(), true, keep);
        const void* vad = (*api)->SherpaOnnxCreateVoiceActivityDetector(&vc, 40.0f);
        if (!vad) return 3;
        (*api)->SherpaOnnxDestroyVoiceActivityDetector(vad);
        return 0;
      },
      out);
  // A normal exit is part of the test: the engine must report the missing model and not end the
  // process.
  ASSERT_EQ(code, 0) << out;
  const std::string model = (tmp.path / "qwen3-asr-0.6b-int8").string();
  const std::string lib = LibDir().string();
  // The engine prints these from its own records, so a field that our declaration puts in the
  // wrong place shows up under another name or with a wrong value.
  const std::string printed[] = {
      "feat_config=FeatureExtractorConfig(sampling_rate=16000, feature_dim=80,",
      "conv_frontend=\"" + model + "/conv_frontend.onnx\", encoder=\"" + model + "/encoder.int8.onnx\", decoder=\"" +
          model + "/decoder.int8.onnx\", tokenizer=\"" + model + "/tokenizer\", hotwords=\"\", max_total_len=768, "
          "max_new_tokens=256, temperature=1e-06, top_p=0.8, seed=42)",
      "num_threads=" + std::to_string(decoderThreads(std::thread::hardware_concurrency())) + ", debug=True, provider=\"cpu\"",
      "decoding_method=\"greedy_search\"",
      // The model folder is what it stops at, not a field read out of place.
      "conv_frontend.onnx' does not exist",
      "result: speech: the model would not load\n",
      "silero_vad=SileroVadModelConfig(model=\"" + lib + "/silero_vad.onnx\", threshold=0.5, min_silence_duration=0.5, "
          "min_speech_duration=0.25, max_speech_duration=20, window_size=512,",
      "ten_vad=TenVadModelConfig(model=\"\"",
      "sample_rate=16000, num_threads=1, provider=\"cpu\", debug=True)",
  };
  for (const std::string& p : printed) EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
}

TEST(RealEngine, TheDetectorFindsOneStretchPerSentenceAndNoneInThePause) {
  tempDir tmp;
  const fs::path a = tmp.path / "a.wav", b = tmp.path / "b.wav", pause = tmp.path / "pause.wav",
                 both = tmp.path / "both.wav";
  ASSERT_TRUE(run("espeak-ng -w " + a.string() + " 'The quick brown fox jumps over the lazy dog.'"));
  ASSERT_TRUE(run("espeak-ng -w " + b.string() + " 'Music is the shorthand of emotion.'"));
  // The silence has the rate, channel count and sample width expected of the spoken files, since
  // sox joins only inputs of equal rate and channels.
  ASSERT_TRUE(run("sox -n -r 22050 -c 1 -b 16 " + pause.string() + " trim 0 3"));
  ASSERT_TRUE(run("sox " + a.string() + " " + pause.string() + " " + b.string() +
                  " -r 44100 -c 2 -e floating-point -b 32 " + both.string()));
  const std::vector<float> audio = readFloatWav(both);
  // 617400 samples are 7 s of stereo at 44100 Hz: the 3 s pause and at least 4 s of speech.
  ASSERT_GT(audio.size(), 44100u * 2 * 7);
  // A 44-byte header is followed by 2 bytes per sample at 22050 samples per second, so a file of
  // 44144 bytes lasts 1 s.
  const double firstEnds = static_cast<double>(fs::file_size(a) - 44) / 2 / 22050;

  resampler rs = *resampler::make(44100, 2);
  std::vector<float> mono;
  rs.push(mono, audio);
  ::unsetenv("SHERPA_ONNX_DIR");
  Result<const sherpaApi*> api = load(LibDir());
  ASSERT_TRUE(api.ok()) << api.error().Message();
  std::deque<std::string> keep;
  const SherpaVadConfig config = detectorConfig(LibDir(), false, keep);
  const void* vad = (*api)->SherpaOnnxCreateVoiceActivityDetector(&config, 40.0f);
  ASSERT_NE(vad, nullptr);
  std::vector<std::pair<double, double>> stretches;
  auto drain = [&] {
    while (!(*api)->SherpaOnnxVoiceActivityDetectorEmpty(vad)) {
      const SherpaSpeechSegment* seg = (*api)->SherpaOnnxVoiceActivityDetectorFront(vad);
      // Positions count 16 kHz samples from the start of the stream: a start of 8000 and a length
      // of 16000 give 0.5 s to 1.5 s. They are copied out before the segment is freed, and the pop
      // that follows is what lets the loop end.
      stretches.emplace_back(seg->start / 16000.0, (seg->start + seg->n) / 16000.0);
      (*api)->SherpaOnnxDestroySpeechSegment(seg);
      (*api)->SherpaOnnxVoiceActivityDetectorPop(vad);
    }
  };
  // Blocks match the detector's window of 512 samples. A remainder of fewer than 512, under 32 ms,
  // is left out.
  for (size_t at = 0; at + 512 <= mono.size(); at += 512) {
    (*api)->SherpaOnnxVoiceActivityDetectorAcceptWaveform(vad, mono.data() + at, 512);
    drain();
  }
  (*api)->SherpaOnnxVoiceActivityDetectorFlush(vad);
  // The last sentence may still be open when the audio ends, because a stretch closes only after
  // 0.5 s of silence. Flushing closes it, and this second drain collects it.
  drain();
  (*api)->SherpaOnnxDestroyVoiceActivityDetector(vad);

  // Stops the test here on any other count, since both entries are indexed below.
  ASSERT_EQ(stretches.size(), 2u) << firstEnds;
  EXPECT_LT(stretches[0].first, 0.5);
  // The spoken file may end in silence of its own, so the stretch may end up to 1 s before the
  // file does.
  EXPECT_GT(stretches[0].second, firstEnds - 1.0);
  // Nothing heard in the pause, which runs from the first sentence's end
  // for 3 s.
  EXPECT_LT(stretches[0].second, firstEnds + 0.6);
  // The second sentence is placed 3 s after the first file ends; the bounds allow 0.6 s before
  // that and 0.5 s after.
  EXPECT_GT(stretches[1].first, firstEnds + 2.4);
  EXPECT_LT(stretches[1].first, firstEnds + 3.5);
}

}  // namespace vozo::speech::testing

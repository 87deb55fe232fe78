/*
 * Turns an audio source into timed text through the engine's C interface. Making a recogniser
 * checks the model files, then creates the decoding engine and the voice activity detector, and
 * one object owns both handles. Transcribe resamples the audio to 16 kHz mono, feeds the detector
 * window by window and decodes each stretch of speech that comes out. The detector keeps state
 * between calls, so a run starts by resetting it.
 */
#include <algorithm>
#include <cstring>
#include <list>
#include <thread>
#include <utility>

#include "music/format.h"
#include "speech/internal.h"

namespace vozo::speech {

namespace {

constexpr int kRate = 16000;
constexpr size_t kFrames = 8192;
// The detector judges audio one window at a time and takes no other size.
constexpr size_t kWindow = 512;

// NUL-terminated copies of texts that stay put until the create call returns.
class cstrings {
 public:
  const char* of(const std::string& text) {
    if (text.empty()) return nullptr;
    return held_.emplace_back(text).c_str();
  }

 private:
  std::list<std::string> held_;  // a list: its elements never move
};

// Multiplying before dividing keeps the fraction of a second: 24000 samples come to 1.5 s after
// `from`.
Duration moment(Duration from, int64_t samples) {
  return from + Duration(samples * 1'000'000'000 / kRate);
}

}  // namespace

struct recognizerMaker {
  static Recognizer make(const sherpaApi* api, const void* rec, const void* vad) {
    Recognizer r;
    r.api_ = api;
    r.rec_ = rec;
    r.vad_ = vad;
    return r;
  }
};

// Half the logical processors, held within 1 to 4: 6 gives 3, 16 gives 4. hardware_concurrency may
// return 0 when it cannot tell, which gives 1.
int decoderThreads(unsigned logical) { return std::clamp(static_cast<int>(logical / 2), 1, 4); }

// The returned record points into `strings`, so the caller keeps that deque alive until the
// detector is created. Adding at a deque's end leaves its earlier elements where they are.
SherpaVadConfig detectorConfig(const fs::path& libDir, bool debug, std::deque<std::string>& strings) {
  strings.push_back((libDir / "silero_vad.onnx").string());
  strings.push_back("cpu");
  SherpaVadConfig c{};
  c.silero.model = strings[strings.size() - 2].c_str();
  c.silero.threshold = 0.5f;
  c.silero.minSilence = 0.5f;
  c.silero.minSpeech = 0.25f;
  c.silero.windowSize = static_cast<int32_t>(kWindow);
  c.silero.maxSpeech = 20;
  c.sampleRate = kRate;
  c.numThreads = 1;
  c.provider = strings.back().c_str();
  c.debug = debug ? 1 : 0;
  return c;
}

Result<Recognizer> newRecognizer(const recognizerOptions& o) {
  if (Error err = verifyModel(o.modelDir, o.files)) return err;

  cstrings texts;
  SherpaOfflineRecognizerConfig rc{};
  rc.feat.sampleRate = kRate;
  rc.feat.featureDim = 80;
  rc.model.numThreads = decoderThreads(std::thread::hardware_concurrency());
  rc.model.provider = texts.of("cpu");
  rc.model.debug = o.debug ? 1 : 0;
  rc.model.qwen3ASR.convFrontend = texts.of((o.modelDir / "conv_frontend.onnx").string());
  rc.model.qwen3ASR.encoder = texts.of((o.modelDir / "encoder.int8.onnx").string());
  rc.model.qwen3ASR.decoder = texts.of((o.modelDir / "decoder.int8.onnx").string());
  rc.model.qwen3ASR.tokenizer = texts.of((o.modelDir / "tokenizer").string());
  rc.model.qwen3ASR.maxTotalLen = 768;
  rc.model.qwen3ASR.maxNewTokens = 256;
  rc.model.qwen3ASR.temperature = 0.000001f;
  rc.model.qwen3ASR.topP = 0.8f;
  rc.model.qwen3ASR.seed = 42;
  rc.decodingMethod = texts.of("greedy_search");
  const void* rec = o.api->SherpaOnnxCreateOfflineRecognizer(&rc);
  if (!rec) return Error::New("speech: the model would not load");

  std::deque<std::string> vadTexts;
  const SherpaVadConfig vc = detectorConfig(o.libDir, o.debug, vadTexts);
  const void* vad = o.api->SherpaOnnxCreateVoiceActivityDetector(&vc, 40.0f);
  if (!vad) {
    // No Recognizer owns `rec` yet, so this path has to free it itself.
    o.api->SherpaOnnxDestroyOfflineRecognizer(rec);
    return Error::New("speech: the voice activity detector would not load");
  }
  return recognizerMaker::make(o.api, rec, vad);
}

Result<Recognizer> NewRecognizer(const fs::path& modelsFolder) {
  const fs::path lib = LibDir();
  Result<const sherpaApi*> api = load(lib);
  if (!api) return api.error();
  recognizerOptions o;
  o.api = *api;
  o.modelDir = ModelDir(modelsFolder);
  o.libDir = lib;
  return newRecognizer(o);
}

Recognizer::Recognizer(Recognizer&& other) noexcept
    : api_(std::exchange(other.api_, nullptr)),
      rec_(std::exchange(other.rec_, nullptr)),
      vad_(std::exchange(other.vad_, nullptr)) {}

// Without the self test, assigning an object to itself would destroy its own engines.
Recognizer& Recognizer::operator=(Recognizer&& other) noexcept {
  if (this != &other) {
    Close();
    api_ = std::exchange(other.api_, nullptr);
    rec_ = std::exchange(other.rec_, nullptr);
    vad_ = std::exchange(other.vad_, nullptr);
  }
  return *this;
}

Recognizer::~Recognizer() { Close(); }

// api_ is used only behind a non-null handle, so an empty or moved-from object, whose api_ is
// null, can be closed too.
void Recognizer::Close() {
  if (vad_) api_->SherpaOnnxDestroyVoiceActivityDetector(vad_);
  if (rec_) api_->SherpaOnnxDestroyOfflineRecognizer(rec_);
  vad_ = nullptr;
  rec_ = nullptr;
}

// Each segment gets a stream of its own. An empty segment, a stream that cannot be made and a
// missing result all give empty text, which drain does not report.
std::string Recognizer::decode(const SherpaSpeechSegment& segment) {
  if (segment.n <= 0) return {};
  const void* stream = api_->SherpaOnnxCreateOfflineStream(rec_);
  if (!stream) return {};
  api_->SherpaOnnxAcceptWaveformOffline(stream, kRate, segment.samples, segment.n);
  api_->SherpaOnnxDecodeOfflineStream(rec_, stream);
  std::string text;
  if (const SherpaOfflineResult* r = api_->SherpaOnnxGetOfflineStreamResult(stream)) {
    if (r->text) text = r->text;
    api_->SherpaOnnxDestroyOfflineRecognizerResult(r);
  }
  api_->SherpaOnnxDestroyOfflineStream(stream);
  return text;
}

Error Recognizer::Transcribe(const http::CancelToken& cancel, Source& source, Duration from, Duration until,
                             const OnSegment& onSegment, const OnProgress& onProgress) {
  if (!rec_ || !vad_) return Error::New("speech: the recogniser is closed");
  Result<resampler> made = resampler::make(source.SampleRate(), source.Channels());
  if (!made) return made.error();
  resampler rs = std::move(*made);
  // Segment starts count from the last reset, so the times are right only if each run begins with
  // one.
  api_->SherpaOnnxVoiceActivityDetectorReset(vad_);

  std::vector<float> buf(static_cast<size_t>(rs.channels()) * kFrames);
  std::vector<float> out;
  out.reserve(kFrames * 2);
  // Samples waiting for a whole detector window.
  std::vector<float> pending;
  pending.reserve(kWindow * 2);
  const bool limited = until > from;
  // From 10 s until 12.5 s gives 40000 samples, counted after resampling.
  const int64_t limit =
      limited ? static_cast<int64_t>(std::chrono::duration<double>(until - from).count() * kRate) : 0;
  int64_t fed = 0;
  Duration heard{0};
  Duration reported = from;

  // Cuts any run of samples into whole windows. With 200 pending and 1000 new, 312 complete the
  // first window, 512 go straight from the input and 176 wait for the next call.
  auto feed = [&](std::span<const float> samples) {
    size_t i = 0;
    if (!pending.empty()) {
      const size_t take = std::min(kWindow - pending.size(), samples.size());
      pending.insert(pending.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(take));
      i = take;
      if (pending.size() == kWindow) {
        api_->SherpaOnnxVoiceActivityDetectorAcceptWaveform(vad_, pending.data(), static_cast<int32_t>(kWindow));
        pending.clear();
      }
    }
    for (; i + kWindow <= samples.size(); i += kWindow) {
      api_->SherpaOnnxVoiceActivityDetectorAcceptWaveform(vad_, samples.data() + i, static_cast<int32_t>(kWindow));
    }
    pending.insert(pending.end(), samples.begin() + static_cast<std::ptrdiff_t>(i), samples.end());
  };
  // Decodes every finished segment in the queue, oldest first. `heard` moves on even when a
  // segment yields no text.
  auto drain = [&]() -> Error {
    while (api_->SherpaOnnxVoiceActivityDetectorEmpty(vad_) == 0) {
      if (cancel.Cancelled()) return http::ErrCancelled();
      const SherpaSpeechSegment* seg = api_->SherpaOnnxVoiceActivityDetectorFront(vad_);
      if (!seg) {
        // A null front is still popped, or the loop would never end.
        api_->SherpaOnnxVoiceActivityDetectorPop(vad_);
        continue;
      }
      // Copied out because the record is freed before the times are worked out.
      const int64_t start = seg->start;
      const int64_t n = seg->n;
      std::string text = decode(*seg);
      api_->SherpaOnnxDestroySpeechSegment(seg);
      api_->SherpaOnnxVoiceActivityDetectorPop(vad_);
      const Duration s = moment(from, start);
      const Duration e = moment(from, start + n);
      heard = e;
      if (!text.empty() && onSegment) onSegment(Segment{s, e, std::move(text)});
    }
    return {};
  };

  for (;;) {
    if (cancel.Cancelled()) return http::ErrCancelled();
    const ReadResult got = source.Read(buf);
    const size_t count = std::min(got.count, buf.size());
    out.clear();
    rs.push(out, std::span<const float>(buf.data(), count));
    size_t use = out.size();
    bool reached = false;
    if (limited && fed + static_cast<int64_t>(use) >= limit) {
      // With a limit of 40000 and 38000 already fed, only 2000 of the new samples are used.
      use = static_cast<size_t>(std::max<int64_t>(limit - fed, 0));
      reached = true;
    }
    if (use > 0) {
      feed(std::span<const float>(out.data(), use));
      fed += static_cast<int64_t>(use);
    }
    // Runs before the read's error is looked at, so samples that arrived with an error or the end
    // are still used.
    if (Error err = drain()) return err;
    if (heard - reported > std::chrono::seconds(2)) {
      if (onProgress) onProgress(heard);
      reported = heard;
    }
    if (reached || got.err == ErrEOF() || Is(got.err, ErrEOF())) break;
    if (got.err) return got.err;
    // In silence no segment comes to move `heard`, so it follows the samples fed. That holds only
    // with nothing queued and no speech under way, as open speech has not been decoded yet.
    if (count > 0 && api_->SherpaOnnxVoiceActivityDetectorEmpty(vad_) != 0 &&
        api_->SherpaOnnxVoiceActivityDetectorDetected(vad_) == 0) {
      heard = moment(from, fed);
    }
  }
  // The last samples short of a window go in as they are before the flush.
  if (!pending.empty()) {
    api_->SherpaOnnxVoiceActivityDetectorAcceptWaveform(vad_, pending.data(), static_cast<int32_t>(pending.size()));
    pending.clear();
  }
  // Closes speech still open at the end, so the last drain can decode it.
  api_->SherpaOnnxVoiceActivityDetectorFlush(vad_);
  if (Error err = drain()) return err;
  if (onProgress) onProgress(moment(from, fed));
  return {};
}

}  // namespace vozo::speech

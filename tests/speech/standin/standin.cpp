// A stand-in for the speech engine's C library, with the same entry points:
// its detector finds the stretches of speech a test scripts (by detector
// sample index) instead of listening, and its recogniser answers each
// stretch with the next scripted text. Tests drive it through the
// standin_* functions.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "speech/sherpa_api.h"

namespace {

// One stretch of speech, counted in detector samples from the last reset. In the plan, queued
// marks an entry already handed over, so that it is delivered once per pass.
struct planned {
  int64_t start = 0;
  int64_t n = 0;
  bool queued = false;
};

// Everything the entry points share. texts and nulls run parallel to plan, and nextText walks them
// separately from the queue, so texts go out in the order results are asked for.
struct state {
  std::vector<planned> plan;
  std::vector<std::string> texts;
  std::vector<bool> nulls;
  size_t nextText = 0;
  int64_t period = 0;  // periodic mode: a stretch of `length` every `period`
  int64_t length = 0;
  int64_t nextPeriodic = 0;
  int64_t fed = 0;
  int32_t largest = 0;
  int32_t threads = 0;
  std::deque<planned> queue;
};

// Not recursive, so queueReady relies on its caller holding it.
std::mutex mu;
state s;  // guarded by mu

// The handles carry no data: everything lives in s, so two detectors open at once would share one
// feed and one queue.
struct recognizer {};
struct detector {};
struct stream {};

// Moves stretches that are complete at the current fed count into the queue. With flush, one that
// has begun but not ended is cut at what was fed: start 16000 and n 8000 is queued whole at 24000,
// but a flush at 20000 queues 4000 samples. Entries ready in the same call come out in plan order,
// not sorted by start.
void queueReady(bool flush) {
  for (planned& p : s.plan) {
    if (p.queued) continue;
    if (s.fed >= p.start + p.n || (flush && s.fed > p.start)) {
      p.queued = true;
      planned q = p;
      q.n = std::min(p.n, s.fed - p.start);
      s.queue.push_back(q);
    }
  }
  // The test on period also keeps the loop finite, since a period of 0 would not advance
  // nextPeriodic. Periodic stretches are queued only when complete, even on a flush.
  while (s.period > 0 && s.nextPeriodic + s.length <= s.fed) {
    s.queue.push_back(planned{s.nextPeriodic, s.length, true});
    s.nextPeriodic += s.period;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void standin_script(const int64_t* starts, const int64_t* lengths,
                                                           const char* const* texts, int count) {
  std::lock_guard lock(mu);
  // The thread count is saved across the wipe because tests create the recogniser first and script
  // afterwards.
  const int32_t threads = s.threads;
  s = state{};
  s.threads = threads;
  for (int i = 0; i < count; i++) {
    s.plan.push_back(planned{starts[i], lengths[i], false});
    // A null text still takes a slot, so later texts keep their stretches; nulls tells it apart
    // from an empty string.
    s.texts.emplace_back(texts[i] ? texts[i] : "");
    s.nulls.push_back(texts[i] == nullptr);
  }
}

__attribute__((visibility("default"))) void standin_periodic(int64_t period, int64_t length) {
  std::lock_guard lock(mu);
  const int32_t threads = s.threads;
  s = state{};
  s.threads = threads;
  s.period = period;
  s.length = length;
}

__attribute__((visibility("default"))) int64_t standin_fed() {
  std::lock_guard lock(mu);
  return s.fed;
}

__attribute__((visibility("default"))) int32_t standin_largest_block() {
  std::lock_guard lock(mu);
  return s.largest;
}

__attribute__((visibility("default"))) int32_t standin_threads() {
  std::lock_guard lock(mu);
  return s.threads;
}

__attribute__((visibility("default"))) const void* SherpaOnnxCreateOfflineRecognizer(
    const SherpaOfflineRecognizerConfig* c) {
  std::lock_guard lock(mu);
  s.threads = c->model.numThreads;
  return new recognizer;
}
__attribute__((visibility("default"))) void SherpaOnnxDestroyOfflineRecognizer(const void* r) {
  delete static_cast<const recognizer*>(r);
}
__attribute__((visibility("default"))) const void* SherpaOnnxCreateOfflineStream(const void*) { return new stream; }
__attribute__((visibility("default"))) void SherpaOnnxDestroyOfflineStream(const void* p) {
  delete static_cast<const stream*>(p);
}
__attribute__((visibility("default"))) void SherpaOnnxAcceptWaveformOffline(const void*, int32_t, const float*,
                                                                            int32_t) {}
__attribute__((visibility("default"))) void SherpaOnnxDecodeOfflineStream(const void*, const void*) {}
__attribute__((visibility("default"))) const SherpaOfflineResult* SherpaOnnxGetOfflineStreamResult(const void*) {
  std::lock_guard lock(mu);
  if (s.period > 0) return new SherpaOfflineResult{strdup("words")};
  // The index advances for null and missing texts too. A scripted null gives no result object,
  // while running past the script gives a result whose text is null.
  const size_t i = s.nextText++;
  if (i >= s.texts.size()) return new SherpaOfflineResult{nullptr};
  if (s.nulls[i]) return nullptr;
  return new SherpaOfflineResult{strdup(s.texts[i].c_str())};
}
__attribute__((visibility("default"))) void SherpaOnnxDestroyOfflineRecognizerResult(const SherpaOfflineResult* r) {
  // text came from strdup and the struct from new, so each needs its own release. A null text is
  // fine for free, but r itself must not be null.
  free(const_cast<char*>(r->text));
  delete r;
}
__attribute__((visibility("default"))) const void* SherpaOnnxCreateVoiceActivityDetector(const SherpaVadConfig*,
                                                                                          float) {
  return new detector;
}
__attribute__((visibility("default"))) void SherpaOnnxDestroyVoiceActivityDetector(const void* p) {
  delete static_cast<const detector*>(p);
}
__attribute__((visibility("default"))) void SherpaOnnxVoiceActivityDetectorAcceptWaveform(const void*, const float*,
                                                                                          int32_t n) {
  std::lock_guard lock(mu);
  s.fed += n;
  s.largest = std::max(s.largest, n);
  queueReady(false);
}
__attribute__((visibility("default"))) int32_t SherpaOnnxVoiceActivityDetectorEmpty(const void*) {
  std::lock_guard lock(mu);
  return s.queue.empty() ? 1 : 0;
}
// Speech is under way once at least one sample of an unqueued stretch was fed: with start 16000, a
// count of 16000 gives 0 and 16001 gives 1. Only the plan is consulted, so periodic mode answers
// 0.
__attribute__((visibility("default"))) int32_t SherpaOnnxVoiceActivityDetectorDetected(const void*) {
  std::lock_guard lock(mu);
  for (const planned& p : s.plan) {
    if (!p.queued && s.fed > p.start) return 1;
  }
  return 0;
}
// Copies the head of the queue without removing it; the caller pops separately and frees the copy
// with SherpaOnnxDestroySpeechSegment. The samples are zeros, with at least one element allocated
// even when n is 0.
__attribute__((visibility("default"))) const SherpaSpeechSegment* SherpaOnnxVoiceActivityDetectorFront(const void*) {
  std::lock_guard lock(mu);
  if (s.queue.empty()) return nullptr;
  const planned& p = s.queue.front();
  auto* seg = new SherpaSpeechSegment{static_cast<int32_t>(p.start), new float[p.n > 0 ? p.n : 1](),
                                      static_cast<int32_t>(p.n)};
  return seg;
}
__attribute__((visibility("default"))) void SherpaOnnxVoiceActivityDetectorPop(const void*) {
  std::lock_guard lock(mu);
  if (!s.queue.empty()) s.queue.pop_front();
}
// A build of the stand-in without this entry point shows a library that
// lacks one.
#ifndef STANDIN_WITHOUT_FLUSH
__attribute__((visibility("default"))) void SherpaOnnxVoiceActivityDetectorFlush(const void*) {
  std::lock_guard lock(mu);
  queueReady(true);
}
#endif
// Rewinds the feed and makes the plan deliverable again, but nextText stays where it was, so a
// second pass does not repeat the texts.
__attribute__((visibility("default"))) void SherpaOnnxVoiceActivityDetectorReset(const void*) {
  std::lock_guard lock(mu);
  s.fed = 0;
  s.largest = 0;
  s.nextPeriodic = 0;
  s.queue.clear();
  for (planned& p : s.plan) p.queued = false;
}
__attribute__((visibility("default"))) void SherpaOnnxDestroySpeechSegment(const SherpaSpeechSegment* p) {
  delete[] p->samples;
  delete p;
}

}  // extern "C"

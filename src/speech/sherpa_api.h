// The records and functions of the speech engine's C interface that the
// recogniser uses, declared here in the field order of the shipped library's
// own header (version 2.0.3). Every record is passed by address, so a record
// must hold every field the library reads, in its order, even those we leave
// zero. Internal to the speech area and its tests' stand-in library.
#pragma once

#include <cstdint>

extern "C" {

struct SherpaFeatureConfig {
  int32_t sampleRate;
  int32_t featureDim;
};

struct SherpaTransducerConfig {
  const char* encoder;
  const char* decoder;
  const char* joiner;
};

struct SherpaOneModelConfig {
  const char* model;
};

struct SherpaWhisperConfig {
  const char* encoder;
  const char* decoder;
  const char* language;
  const char* task;
  int32_t tailPaddings;
  int32_t enableTokenTimestamps;
  int32_t enableSegmentTimestamps;
};

struct SherpaSenseVoiceConfig {
  const char* model;
  const char* language;
  int32_t useItn;
};

struct SherpaMoonshineConfig {
  const char* preprocessor;
  const char* encoder;
  const char* uncachedDecoder;
  const char* cachedDecoder;
  const char* mergedDecoder;
};

struct SherpaEncoderDecoderConfig {
  const char* encoder;
  const char* decoder;
};

struct SherpaCanaryConfig {
  const char* encoder;
  const char* decoder;
  const char* srcLang;
  const char* tgtLang;
  int32_t usePnc;
};

struct SherpaFunAsrNanoConfig {
  const char* encoderAdaptor;
  const char* llm;
  const char* embedding;
  const char* tokenizer;
  const char* systemPrompt;
  const char* userPrompt;
  int32_t maxNewTokens;
  float temperature;
  float topP;
  int32_t seed;
  const char* language;
  int32_t itn;
  const char* hotwords;
};

struct SherpaQwen3AsrConfig {
  const char* convFrontend;
  const char* encoder;
  const char* decoder;
  const char* tokenizer;  // a folder
  int32_t maxTotalLen;
  int32_t maxNewTokens;
  float temperature;
  float topP;
  int32_t seed;
  const char* hotwords;
};

struct SherpaCohereTranscribeConfig {
  const char* encoder;
  const char* decoder;
  const char* language;
  int32_t usePunct;
  int32_t useItn;
};

struct SherpaOfflineModelConfig {
  SherpaTransducerConfig transducer;
  SherpaOneModelConfig paraformer;
  SherpaOneModelConfig nemoCtc;
  SherpaWhisperConfig whisper;
  SherpaOneModelConfig tdnn;
  const char* tokens;
  int32_t numThreads;
  int32_t debug;
  const char* provider;
  const char* modelType;
  const char* modelingUnit;
  const char* bpeVocab;
  const char* telespeechCtc;
  SherpaSenseVoiceConfig senseVoice;
  SherpaMoonshineConfig moonshine;
  SherpaEncoderDecoderConfig fireRedAsr;
  SherpaOneModelConfig dolphin;
  SherpaOneModelConfig zipformerCtc;
  SherpaCanaryConfig canary;
  SherpaOneModelConfig wenetCtc;
  SherpaOneModelConfig omnilingual;
  SherpaOneModelConfig medAsr;
  SherpaFunAsrNanoConfig funAsrNano;
  SherpaOneModelConfig fireRedAsrCtc;
  SherpaQwen3AsrConfig qwen3ASR;
  SherpaCohereTranscribeConfig cohereTranscribe;
};

struct SherpaLmConfig {
  const char* model;
  float scale;
};

struct SherpaHomophoneConfig {
  const char* dictDir;
  const char* lexicon;
  const char* ruleFsts;
};

struct SherpaCtcFstDecoderConfig {
  const char* graph;
  int32_t maxActive;
};

struct SherpaOfflineRecognizerConfig {
  SherpaFeatureConfig feat;
  SherpaOfflineModelConfig model;
  SherpaLmConfig lm;
  const char* decodingMethod;
  int32_t maxActivePaths;
  const char* hotwordsFile;
  float hotwordsScore;
  const char* ruleFsts;
  const char* ruleFars;
  float blankPenalty;
  SherpaHomophoneConfig hr;
  SherpaCtcFstDecoderConfig ctcFstDecoder;
};

// Only the first field is read; the record is freed by the library.
struct SherpaOfflineResult {
  const char* text;
};

struct SherpaVadModelConfig {
  const char* model;
  float threshold;
  float minSilence;  // seconds
  float minSpeech;   // seconds
  int32_t windowSize;
  float maxSpeech;   // seconds
};

struct SherpaVadConfig {
  SherpaVadModelConfig silero;
  int32_t sampleRate;
  int32_t numThreads;
  const char* provider;
  int32_t debug;
  SherpaVadModelConfig tenVad;
};

struct SherpaSpeechSegment {
  int32_t start;  // index of the first sample, counted from the last reset
  float* samples;
  int32_t n;
};

}  // extern "C"

namespace vozo::speech {

// The eighteen entry points, bound by name when the library loads. Handles
// are the library's opaque pointers.
struct sherpaApi {
  const void* (*SherpaOnnxCreateOfflineRecognizer)(const SherpaOfflineRecognizerConfig*);
  void (*SherpaOnnxDestroyOfflineRecognizer)(const void*);
  const void* (*SherpaOnnxCreateOfflineStream)(const void*);
  void (*SherpaOnnxDestroyOfflineStream)(const void*);
  void (*SherpaOnnxAcceptWaveformOffline)(const void*, int32_t, const float*, int32_t);
  void (*SherpaOnnxDecodeOfflineStream)(const void*, const void*);
  const SherpaOfflineResult* (*SherpaOnnxGetOfflineStreamResult)(const void*);
  void (*SherpaOnnxDestroyOfflineRecognizerResult)(const SherpaOfflineResult*);
  const void* (*SherpaOnnxCreateVoiceActivityDetector)(const SherpaVadConfig*, float);
  void (*SherpaOnnxDestroyVoiceActivityDetector)(const void*);
  void (*SherpaOnnxVoiceActivityDetectorAcceptWaveform)(const void*, const float*, int32_t);
  int32_t (*SherpaOnnxVoiceActivityDetectorEmpty)(const void*);
  int32_t (*SherpaOnnxVoiceActivityDetectorDetected)(const void*);
  const SherpaSpeechSegment* (*SherpaOnnxVoiceActivityDetectorFront)(const void*);
  void (*SherpaOnnxVoiceActivityDetectorPop)(const void*);
  void (*SherpaOnnxVoiceActivityDetectorFlush)(const void*);
  void (*SherpaOnnxVoiceActivityDetectorReset)(const void*);
  void (*SherpaOnnxDestroySpeechSegment)(const SherpaSpeechSegment*);
};

}  // namespace vozo::speech

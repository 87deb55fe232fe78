// The transcript cache: everything recognised in one episode, and the
// stretches of it the recogniser has heard in full, kept in one JSON file
// per episode under the cache folder, so captions written once show again at
// once and recognition only works on what is not yet covered.
//
// Plain C++: nothing here touches Qt. The controller owns when to load and
// save; this file owns the format, the name, the merge rules and the writes.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "music/error.h"
#include "music/json_fields.h"
#include "music/result.h"
#include "speech/speech.h"

namespace vozo::speech {

// A recognised segment in a transcript file: times in nanoseconds.
constexpr auto JsonFields(const Segment*) {
  return std::make_tuple(json::Field("Start", &Segment::Start), json::Field("End", &Segment::End),
                         json::Field("Text", &Segment::Text));
}

}  // namespace vozo::speech

namespace vozo::app {

using speech::Duration;

// The only model whose transcripts this program reads; a file another model
// wrote starts over.
inline constexpr std::string_view kTranscriptModel = "qwen3-asr-0.6b-int8";

// A stretch the recogniser heard in full: start <= moment < end.
struct span {
  Duration start{};
  Duration end{};
  friend bool operator==(const span&, const span&) = default;
};

struct transcript {
  std::string model{kTranscriptModel};
  std::vector<speech::Segment> segments;  // sorted by Start
  std::vector<span> spans;                // sorted, none overlapping or touching
  friend bool operator==(const transcript&, const transcript&) = default;
};

constexpr auto JsonFields(const transcript*) {
  return std::make_tuple(json::Field("model", &transcript::model),
                         json::Field("segments", &transcript::segments),
                         json::Field("spans", &transcript::spans));
}

// Adds a heard stretch: spans it overlaps or touches merge into one; an
// empty or reversed stretch changes nothing.
std::vector<span> addSpan(std::vector<span> spans, Duration start, Duration end);

// Inserts `seg` in Start order, unless it overlaps a neighbour by more than
// half its own length: runs over the same audio then repeat what is held.
std::vector<speech::Segment> addSegment(std::vector<speech::Segment> segments, speech::Segment seg);

// "<cache>/transcripts/<sha256 hex of key>.json". The key is hashed whole,
// NUL bytes included, so one episode id under two sources gives two files.
// An error when there is no cache folder.
Result<std::filesystem::path> transcriptPath(const std::filesystem::path& cache, std::string_view key);

// "transcript: no cache folder"
const Error& ErrNoCacheFolder();
// "transcript: written by another model"
const Error& ErrOtherModel();

// Decodes a transcript file's text and puts it in order: its spans go
// through addSpan and its segments are sorted, so a damaged file cannot
// break the order the controller relies on.
Result<transcript> decodeTranscript(std::string_view text);

// Reads the file at `path`. A missing, unreadable or undecodable file, or
// one another model wrote, gives an error; the caller starts from an empty
// transcript.
Result<transcript> loadTranscript(const std::filesystem::path& path);

// A snapshot ready to be written.
struct transcriptWrite {
  std::filesystem::path path;
  std::string bytes;
};

// The write of `t` for `key`, encoded now: none when the key is empty, the
// transcript has heard nothing yet (no spans) or the path cannot be named.
std::optional<transcriptWrite> makeTranscriptWrite(const std::filesystem::path& cache, std::string_view key,
                                                   const transcript& t);

// Writes transcript snapshots in the background. The writes of one path run
// one after another on a single task, so the later snapshot always lands
// last; a snapshot that has not started yet is replaced by a newer one.
// Errors are dropped: the file stays as it was and the next save tries again.
class transcriptSaver {
 public:
  // Starts a task on some worker (the application's pool; in tests, a
  // runner the test drives).
  using Runner = std::function<void(std::function<void()>)>;
  explicit transcriptSaver(Runner run);
  ~transcriptSaver();
  transcriptSaver(const transcriptSaver&) = delete;
  transcriptSaver& operator=(const transcriptSaver&) = delete;

  void save(transcriptWrite w);

 private:
  struct lanes;
  Runner run_;
  std::shared_ptr<lanes> lanes_;
};

}  // namespace vozo::app

namespace vozo::json {

// A duration as integer nanoseconds.
template <>
struct Codec<std::chrono::nanoseconds> {
  static void write(Writer& w, std::chrono::nanoseconds v);
  static Error read(const Value& j, std::chrono::nanoseconds& v);
  static bool empty(std::chrono::nanoseconds v) { return v.count() == 0; }
};

// A span as [start, end].
template <>
struct Codec<app::span> {
  static void write(Writer& w, const app::span& v);
  static Error read(const Value& j, app::span& v);
  static bool empty(const app::span&) { return false; }
};

}  // namespace vozo::json

/*
 * Turns transcripts into JSON files and back, and keeps their spans and segments in order. Loading
 * goes from loadTranscript through decodeTranscript, which rebuilds the spans with addSpan, so
 * disk data obeys the same rules as data added at run time. Saving starts with
 * makeTranscriptWrite, which encodes a snapshot at once, and transcriptSaver then writes it
 * through a per-path lane guarded by one mutex.
 */
#include "app/core/transcript.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>

#include "music/files.h"
#include "music/hash.h"
#include "music/json.h"

namespace vozo::json {

void Codec<std::chrono::nanoseconds>::write(Writer& w, std::chrono::nanoseconds v) { w.Int(v.count()); }

Error Codec<std::chrono::nanoseconds>::read(const Value& j, std::chrono::nanoseconds& v) {
  int64_t n = 0;
  if (Error err = Codec<int64_t>::read(j, n)) return err;
  v = std::chrono::nanoseconds(n);
  return {};
}

void Codec<app::span>::write(Writer& w, const app::span& v) {
  w.BeginArray();
  w.Int(v.start.count());
  w.Int(v.end.count());
  w.EndArray();
}

// A bad second number is reported after v.start has already been overwritten, so v is only
// meaningful on success.
Error Codec<app::span>::read(const Value& j, app::span& v) {
  if (!j.is_array() || j.size() != 2) return TypeError(j, "[start, end]");
  if (Error err = Codec<std::chrono::nanoseconds>::read(j[0], v.start)) return err;
  return Codec<std::chrono::nanoseconds>::read(j[1], v.end);
}

}  // namespace vozo::json

namespace vozo::app {

namespace fs = std::filesystem;
using speech::Segment;

const Error& ErrNoCacheFolder() {
  static const Error err = Error::New("transcript: no cache folder");
  return err;
}

const Error& ErrOtherModel() {
  static const Error err = Error::New("transcript: written by another model");
  return err;
}

std::vector<span> addSpan(std::vector<span> spans, Duration start, Duration end) {
  if (!(start < end)) return spans;
  span merged{start, end};
  std::vector<span> out;
  out.reserve(spans.size() + 1);
  for (const span& s : spans) {
    // Strict comparisons make touching spans merge: adding 5 to 8 to {0 to 5, 10 to 12} gives {0
    // to 8, 10 to 12}. One pass is enough only because the incoming spans do not overlap or touch
    // one another.
    if (s.end < merged.start || s.start > merged.end) {
      out.push_back(s);
    } else {
      merged.start = std::min(merged.start, s.start);
      merged.end = std::max(merged.end, s.end);
    }
  }
  out.push_back(merged);
  // The merged span was appended last, wherever it belongs, so order has to be restored.
  std::sort(out.begin(), out.end(), [](const span& a, const span& b) { return a.start < b.start; });
  return out;
}

std::vector<Segment> addSegment(std::vector<Segment> segments, Segment seg) {
  // The binary search needs segments already sorted by Start; it finds the first one starting at
  // or after seg, so the candidates for a repeat are that one and the one before it.
  const auto at = std::lower_bound(segments.begin(), segments.end(), seg.Start,
                                   [](const Segment& s, Duration start) { return s.Start < start; });
  // The limit is half of the new segment's length, not the held one's. For a new 10 to 14 it is 2:
  // a held 11 to 13.5 overlaps by 2.5 and seg is dropped, while a held 12 to 16 overlaps by
  // exactly 2 and seg goes in. A gap gives a negative overlap and never counts.
  const Duration half = (seg.End - seg.Start) / 2;
  const auto repeats = [&](const Segment& held) {
    return half < std::min(held.End, seg.End) - std::max(held.Start, seg.Start);
  };
  if (at != segments.begin() && repeats(*std::prev(at))) return segments;
  if (at != segments.end() && repeats(*at)) return segments;
  segments.insert(at, std::move(seg));
  return segments;
}

Result<fs::path> transcriptPath(const fs::path& cache, std::string_view key) {
  if (cache.empty()) return ErrNoCacheFolder();
  return cache / "transcripts" / (sha256Hex(key) + ".json");
}

Result<transcript> decodeTranscript(std::string_view text) {
  transcript t;
  // A new transcript starts with the accepted model name; clearing it keeps a file that names no
  // model from passing the check below on that default.
  t.model.clear();
  if (Error err = json::Unmarshal(text, t)) return Error::Wrap("transcript: " + err.Message(), err);
  if (t.model != kTranscriptModel) return ErrOtherModel();
  std::vector<span> spans;
  for (const span& s : t.spans) spans = addSpan(std::move(spans), s.start, s.end);
  t.spans = std::move(spans);
  // Stable, so segments with equal starts keep the order they had in the file.
  std::stable_sort(t.segments.begin(), t.segments.end(),
                   [](const Segment& a, const Segment& b) { return a.Start < b.Start; });
  return t;
}

Result<transcript> loadTranscript(const fs::path& path) {
  Result<std::string> text = readFile(path);
  if (!text) return text.error();
  Result<transcript> t = decodeTranscript(*text);
  if (!t) return Error::Wrap(path.string() + ": " + t.error().Message(), t.error());
  return t;
}

std::optional<transcriptWrite> makeTranscriptWrite(const fs::path& cache, std::string_view key, const transcript& t) {
  if (key.empty() || t.spans.empty()) return std::nullopt;
  Result<fs::path> path = transcriptPath(cache, key);
  if (!path) return std::nullopt;
  return transcriptWrite{*path, json::Marshal(t)};
}

// One lane per path: while a task drains a lane, newer snapshots wait in
// `next` (only the newest matters) and the same task writes them after.
struct transcriptSaver::lanes {
  struct lane {
    std::optional<std::string> next;
  };
  std::mutex mu;
  // A path is present from the save that starts its task until drain finds nothing left to write.
  // Guarded by mu.
  std::map<fs::path, lane> busy;

  void drain(const fs::path& path) {
    for (;;) {
      std::string bytes;
      {
        std::lock_guard lock(mu);
        auto it = busy.find(path);
        // Looking for a newer snapshot and erasing the lane happen under one lock. A save
        // therefore either leaves its bytes before this check, or finds no lane and starts a new
        // task; none falls in between.
        if (!it->second.next) {
          busy.erase(it);
          return;
        }
        bytes = std::move(*it->second.next);
        it->second.next.reset();
      }
      std::error_code ec;
      fs::create_directories(path.parent_path(), ec);
      // Goes round again instead of returning, because the lane must be erased: one left behind
      // would make later saves of this path wait for a task that has ended.
      if (ec) continue;
      (void)writeAtomic(path, bytes, 0644, Durability::Unsynced);
    }
  }
};

transcriptSaver::transcriptSaver(Runner run) : run_(std::move(run)), lanes_(std::make_shared<lanes>()) {}

transcriptSaver::~transcriptSaver() = default;

void transcriptSaver::save(transcriptWrite w) {
  {
    std::lock_guard lock(lanes_->mu);
    auto [it, fresh] = lanes_->busy.try_emplace(w.path);
    // Overwrites a snapshot still waiting: if B and then C are saved while A is being written, the
    // disk sees A and then C.
    it->second.next = std::move(w.bytes);
    if (!fresh) return;
  }
  // The task holds the lanes itself, so it may outlive this saver.
  run_([l = lanes_, path = std::move(w.path)] { l->drain(path); });
}

}  // namespace vozo::app

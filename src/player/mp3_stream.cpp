// The MP3 stream: Layer III frames cut from the download by our own frame
// finder and decoded one by one, so no demuxer ever looks at the bytes. It
// estimates the length while the song arrives and seeks through an index of
// frame offsets, built whole for a song complete on disk and only as far as
// needed for one still arriving.
#include <algorithm>
#include <cstring>

#include "player/av.h"
#include "player/mpeg_audio.h"
#include "player/open_stream.h"
#include "player/sample_queue.h"
#include "player/stream_base.h"

namespace vozo::player {

namespace {

// Decoding restarts about four MPEG-1 frames before a seek's target, so the
// bit reservoir is filled again before the first sample that is heard.
constexpr int64_t kPreRoll = 4608;
// The synthesis filter bank's own delay, which encoders count on top of
// their stated delay.
constexpr int kDecoderDelay = 529;

// Layer III frames read in order from a download and decoded as they come.
class mp3Decoder {
 public:
  static Result<std::unique_ptr<mp3Decoder>> open(std::shared_ptr<download> dl, int64_t offset) {
    auto dec = av::packetDecoder::open(AV_CODEC_ID_MP3);
    if (!dec.ok()) return dec.error();
    auto d = std::make_unique<mp3Decoder>();
    d->r_ = downloadReader(std::move(dl), offset);
    d->dec_ = std::move(*dec);
    return d;
  }

  // Fills `dst` with whole stereo frames; fewer than asked only at the end
  // or on an error. Returns the floats written; ErrEOF() or the download's
  // error when none.
  Result<size_t> read(std::span<float> dst) {
    return out_.read(dst, [this] { return decodeNext(); }, err_);
  }

  // Decodes and drops `frames` frames of output.
  void discard(int64_t frames) {
    while (frames > 0) {
      if (out_.size() == 0 && !decodeNext()) return;
      const int64_t take = std::min<int64_t>(frames, static_cast<int64_t>(out_.size() / 2));
      out_.drop(static_cast<size_t>(take) * 2);
      frames -= take;
    }
  }

 private:

  // Makes `need` bytes available from `head_`; false when the song ends first.
  bool fill(size_t need) {
    while (tail_ - head_ < need && !eof_ && !err_) {
      if (head_ > 0 && buf_.size() - tail_ < kChunk) {
        std::memmove(buf_.data(), buf_.data() + head_, tail_ - head_);
        tail_ -= head_;
        head_ = 0;
      }
      if (buf_.size() < tail_ + kChunk) buf_.resize(tail_ + kChunk);
      auto r = r_.Read(std::span(buf_.data() + tail_, buf_.size() - tail_));
      if (!r.ok()) {
        if (Is(r.error(), ErrEOF())) {
          eof_ = true;
        } else {
          err_ = r.error();
        }
        break;
      }
      tail_ += *r;
    }
    return tail_ - head_ >= need;
  }

  // Decodes the next frame into `out_`; false at the end of the song.
  bool decodeNext() {
    for (;;) {
      if (!fill(4)) return false;
      int64_t s = frameSize(std::string_view(buf_.data() + head_, 4));
      if (s > 0 && !synced_) {
        // After damage a header counts only when another follows it.
        if (fill(static_cast<size_t>(s) + 4) && frameSize(std::string_view(buf_.data() + head_ + s, 4)) == 0) s = 0;
      }
      if (s == 0) {
        head_++;
        synced_ = false;
        continue;
      }
      if (!fill(static_cast<size_t>(s))) return false;
      synced_ = true;
      auto got = dec_.decode(std::span(buf_.data() + head_, static_cast<size_t>(s)), out_.buffer());
      head_ += static_cast<size_t>(s);
      if (got.ok() && *got > 0) return true;
    }
  }

  static constexpr size_t kChunk = 65536;

  downloadReader r_;
  std::vector<char> buf_;
  size_t head_ = 0, tail_ = 0;
  bool eof_ = false;
  Error err_;
  bool synced_ = true;
  av::packetDecoder dec_;
  sampleQueue out_;
};

class mp3Stream final : public streamBase {
 public:
  explicit mp3Stream(std::shared_ptr<download> dl) : streamBase(std::move(dl)) {}

  Error init(int64_t durationMs) {
    start_ = id3Size(*dl_);
    first_ = findFrame(*dl_, start_);
    const std::string h = dl_->peek(first_, 4);
    rate_ = frameRate(h);
    if (rate_ <= 0) return Error::New("mp3: no MPEG audio frame found");
    perFrame_ = framePerFrame(h);
    audio_ = first_;
    // An encoder's info frame holds no audio; its numbers tell the exact
    // length and how many samples of encoder delay lead the song.
    const int64_t s = frameSize(h);
    dl_->waitFor(first_ + s);
    const xingInfo x = parseXing(dl_->peek(first_, s));
    int64_t exact = 0;
    if (x.found) {
      audio_ = first_ + s;
      if (x.delay >= 0) lead_ = x.delay + kDecoderDelay;
      if (x.frames > 0) exact = x.frames * perFrame_ - std::max(x.delay, 0) - std::max(x.padding, 0);
    }
    if (exact > 0) {
      exact_ = exact;
    }
    auto dec = mp3Decoder::open(dl_, audio_);
    if (!dec.ok()) return dec.error();
    dec_ = std::move(*dec);
    skip_ = lead_;
    scanAt_ = audio_;
    frames_ = durationMs * rate_ / 1000;
    if (frames_ <= 0) frames_ = exact_;
    if (frames_ <= 0) frames_ = estimateFrames();
    makeSpectrum(rate_);
    return {};
  }

  int64_t Len() override { return frames_; }
  int SampleRate() override { return rate_; }

  Result<size_t> Read(std::span<float> samples) override {
    if (skip_ > 0) {
      dec_->discard(skip_);
      skip_ = 0;
    }
    // The encoder's padding at the end is no part of the song.
    if (exact_ > 0) {
      if (pos_ >= exact_) return ErrEOF();
      samples = samples.first(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(samples.size() / 2), exact_ - pos_)) * 2);
    }
    return deliver(samples, dec_->read(samples));
  }

  Error SetPosition(int64_t p) override {
    p = std::max<int64_t>(p, 0);
    // Output frame p is decoded frame p + lead_. A song complete on disk
    // gets its whole frame index at once; one still arriving is walked only
    // up to the target, waiting for those bytes as a seek by proportion
    // would, but landing where the reported position says.
    const int64_t q = p + lead_;
    extendIndex(dl_->onDisk() ? INT64_MAX : (q > kPreRoll ? (q - kPreRoll) / perFrame_ + 1 : 0));
    return seekIndexed(p);
  }

 private:
  int64_t estimateFrames() {
    if (dl_->size() <= 0) return 0;
    dl_->waitFor(start_ + 4);
    const std::string h = dl_->peek(start_, 4);
    const int64_t s = frameSize(h);
    if (s <= 0) return 0;
    return (dl_->size() - start_) / s * framePerFrame(h);
  }

  // Walks frame headers until `count` frames are indexed or the frames end;
  // a walk that reaches the end fixes the exact length.
  void extendIndex(int64_t count) {
    if (indexDone_) return;
    window w(dl_.get());
    while (static_cast<int64_t>(starts_.size()) < count) {
      dl_->waitFor(scanAt_ + 4);
      const std::string_view h = w.at(scanAt_, 4);
      int64_t s = frameSize(h);
      if (s <= 0) {
        // Damage or a trailing tag: look for frames further on.
        const int64_t next = findFrame(*dl_, scanAt_ + 1);
        dl_->waitFor(next + 4);
        if (frameSize(w.at(next, 4)) <= 0) {
          indexDone_ = true;
          break;
        }
        scanAt_ = next;
        continue;
      }
      if (starts_.empty()) perFrame_ = framePerFrame(h);
      starts_.push_back(scanAt_);
      scanAt_ += s;
    }
    if (indexDone_ && !starts_.empty()) {
      frames_ = exact_ > 0 ? exact_ : static_cast<int64_t>(starts_.size()) * perFrame_ - lead_;
    }
  }

  Error seekIndexed(int64_t p) {
    const int64_t q = p + lead_;
    int64_t o = audio_, base = 0;
    if (q > kPreRoll && !starts_.empty()) {
      const int64_t i = std::min<int64_t>(static_cast<int64_t>(starts_.size()) - 1, (q - kPreRoll) / perFrame_);
      o = starts_[static_cast<size_t>(i)];
      base = i * perFrame_;
    }
    auto dec = mp3Decoder::open(dl_, o);
    if (!dec.ok()) return dec.error();
    dec_ = std::move(*dec);
    pos_ = p;
    skip_ = q - base;
    return {};
  }

  std::unique_ptr<mp3Decoder> dec_;
  int rate_ = 0;
  int64_t frames_ = 0;
  int64_t start_ = 0;
  int64_t first_ = 0;
  int64_t audio_ = 0;     // offset of the first frame with audio
  int64_t lead_ = 0;      // decoded frames before the song's first sample
  int64_t exact_ = 0;     // length from the info frame; 0 when unknown
  int64_t skip_ = 0;
  std::vector<int64_t> starts_;
  int64_t perFrame_ = 1152;
  int64_t scanAt_ = 0;
  bool indexDone_ = false;
};

}  // namespace

Result<std::unique_ptr<stream>> openMP3Stream(std::shared_ptr<download> dl, int64_t durationMs) {
  auto s = std::make_unique<mp3Stream>(std::move(dl));
  if (Error err = s->init(durationMs)) return err;
  return std::unique_ptr<stream>(std::move(s));
}

}  // namespace vozo::player

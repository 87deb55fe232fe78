// Streams whose container FFmpeg reads over our reader: MP4 and FLAC as
// seekable files, Ogg Vorbis in order while it arrives and seekable once
// it is complete. Every channel layout plays on two channels.
#include <algorithm>

#include "music/format.h"
#include "player/demuxer.h"
#include "player/open_stream.h"
#include "player/stream_base.h"

namespace vozo::player {

namespace {

// A thin layer over a demuxer that was opened seekable: the demuxer decodes and seeks, while the
// base's deliver handles the results of reads.
class decodedStream final : public streamBase {
 public:
  decodedStream(std::shared_ptr<download> dl, std::unique_ptr<demuxer> dec)
      : streamBase(std::move(dl)), dec_(std::move(dec)) {
    makeSpectrum(dec_->sampleRate());
  }

  int64_t Len() override { return dec_->length(); }
  int SampleRate() override { return dec_->sampleRate(); }

  Result<size_t> Read(std::span<float> samples) override { return deliver(samples, dec_->read(samples)); }

  Error SetPosition(int64_t p) override {
    p = std::max<int64_t>(p, 0);
    // A negative length means it is unknown, and then only the lower bound applies.
    if (dec_->length() >= 0) p = std::min(p, dec_->length());
    pos_ = p;
    return dec_->seek(p);
  }

 private:
  std::unique_ptr<demuxer> dec_;
};

// Starts on an in-order reader while the song arrives and swaps it for a seekable one at the first
// SetPosition. frames_ holds the best length known so far.
class oggStream final : public streamBase {
 public:
  oggStream(std::shared_ptr<download> dl, std::unique_ptr<demuxer> r, bool seekable, int64_t durationMs)
      : streamBase(std::move(dl)), r_(std::move(r)), seekable_(seekable) {
    frames_ = r_->length();
    // Falls back on the given duration: 180000 ms at 48000 Hz makes 8640000 frames. A duration of
    // 0 leaves 0, which Len reports as -1.
    if (frames_ <= 0) frames_ = durationMs * r_->sampleRate() / 1000;
    makeSpectrum(r_->sampleRate());
  }

  int64_t Len() override { return frames_ > 0 ? frames_ : -1; }
  int SampleRate() override { return r_->sampleRate(); }

  Result<size_t> Read(std::span<float> samples) override {
    auto r = r_->read(samples);
    // Data that breaks off early ends the song instead of failing it.
    if (!r.ok() && Is(r.error(), ErrUnexpectedEOF())) return ErrEOF();
    return deliver(samples, std::move(r));
  }

  Error SetPosition(int64_t p) override {
    // The new reader replaces r_ only once it has opened. If that fails, the old one stays in
    // place and the next call tries again.
    if (!seekable_) {
      // A Vorbis reader can seek only with the whole song at hand.
      dl_->waitFor(kWholeSong);
      auto r = demuxer::open(dl_, "ogg", true);
      if (!r.ok()) return r.error();
      r_ = std::move(*r);
      seekable_ = true;
      // A length read from the complete file takes over from the estimate; otherwise the estimate
      // stays.
      if (r_->length() > 0) frames_ = r_->length();
    }
    p = std::max<int64_t>(p, 0);
    // pos_ moves only after the seek has succeeded, so a failure leaves the reported position
    // alone.
    if (Error err = r_->seek(p)) return err;
    pos_ = p;
    return {};
  }

 private:
  std::unique_ptr<demuxer> r_;
  bool seekable_;
  int64_t frames_ = 0;
};

// The demuxer gets its own share of dl, and the stream then takes this one, so both hold the same
// download.
Result<std::unique_ptr<stream>> openDecoded(std::shared_ptr<download> dl, const char* format) {
  auto dec = demuxer::open(dl, format, true);
  if (!dec.ok()) return dec.error();
  if ((*dec)->channels() <= 0) return Error::New(Sprintf("%s: no channels", format));
  return std::unique_ptr<stream>(std::make_unique<decodedStream>(std::move(dl), std::move(*dec)));
}

}  // namespace

Result<std::unique_ptr<stream>> openMP4Stream(std::shared_ptr<download> dl) { return openDecoded(std::move(dl), "mp4"); }

Result<std::unique_ptr<stream>> openFLACStream(std::shared_ptr<download> dl) {
  return openDecoded(std::move(dl), "flac");
}

Result<std::unique_ptr<stream>> openOggStream(std::shared_ptr<download> dl, int64_t durationMs) {
  // Decided once, before opening, and given to both demuxer and stream so that they agree on
  // whether seeking needs a reopen.
  const bool seekable = dl->done() || dl->onDisk();
  auto r = demuxer::open(dl, "ogg", seekable);
  if (!r.ok()) return r.error();
  if ((*r)->channels() <= 0) return Error::New("ogg: no channels");
  return std::unique_ptr<stream>(std::make_unique<oggStream>(std::move(dl), std::move(*r), seekable, durationMs));
}

}  // namespace vozo::player

// The ADTS stream: raw AAC cut into ADTS frames by our own scanner and
// decoded frame by frame; the frame index grows as the download arrives.
#include <algorithm>

#include "player/av.h"
#include "player/open_stream.h"
#include "player/sample_queue.h"
#include "player/stream_base.h"

namespace vozo::player {

namespace {

// Frames of audio per ADTS frame.
constexpr int64_t kPerFrame = 1024;

// Indexed by the header's four-bit frequency field; adtsHeader turns away 13 to 15 before the
// lookup.
constexpr int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

// Plays frames through a growing index: offs_ and sizes_ run in parallel, scanAt_ is where the
// next header is expected, and next_ is the frame to decode next. Decoded samples wait in pend_
// until Read hands them out.
class adtsStream final : public streamBase {
 public:
  // win_ and file_ are built from the base's dl_, because the parameter dl has already been moved
  // from.
  adtsStream(std::shared_ptr<download> dl, int64_t start, int rate, av::packetDecoder dec)
      : streamBase(std::move(dl)), fd_(std::move(dec)), rate_(rate), scanAt_(start), win_(dl_.get()), file_(dl_) {}

  // A complete download is indexed to its end, which gives an exact length. Otherwise the length
  // is an estimate, 200000 ms at 44100 Hz giving 8820000 frames, or stays at -1 without a
  // duration.
  void init(int64_t durationMs) {
    if (dl_->done() || dl_->onDisk()) {
      while (findMore()) {
      }
    } else if (durationMs > 0) {
      frames_ = durationMs * rate_ / 1000;
    }
    makeSpectrum(rate_);
  }

  int64_t Len() override { return frames_; }
  int SampleRate() override { return rate_; }

  Result<size_t> Read(std::span<float> samples) override {
    for (;;) {
      if (pend_.size() > 0) {
        const size_t n = pend_.take(samples);
        produced(std::span<const float>(samples.data(), n));
        return n;
      }
      while (next_ >= offs_.size()) {
        if (!findMore()) return ErrEOF();
      }
      auto packet = readPacket(offs_[next_], sizes_[next_]);
      if (!packet.ok()) {
        // A last frame cut short ends the stream like a normal end.
        if (Is(packet.error(), ErrUnexpectedEOF())) return ErrEOF();
        return packet.error();
      }
      // Advancing before the decode keeps a damaged frame from being tried again forever.
      next_++;
      // A frame that fails to decode is skipped.
      auto got = fd_.decode(*packet, pend_.buffer());
      if (!got.ok()) continue;
      // skip_ counts stereo frames while pend_ counts floats, hence the factor of two.
      const int64_t drop = std::min<int64_t>(skip_, static_cast<int64_t>(pend_.size()) / 2);
      pend_.drop(static_cast<size_t>(drop) * 2);
      skip_ -= drop;
    }
  }

  Error SetPosition(int64_t p) override {
    p = std::max<int64_t>(p, 0);
    if (frames_ >= 0) p = std::min(p, frames_);
    const size_t k = static_cast<size_t>(p / kPerFrame);
    while (k >= offs_.size() && findMore()) {
    }
    // Decoding restarts one frame early, since the first frame after a
    // reset only primes the decoder's overlap.
    fd_.reset();
    // For p = 5000, k is 4, so decoding restarts at frame 3 and skip_ is 5000 - 3072 = 1928. With
    // 1024 frames decoded from each, frame 3 is dropped whole and 904 go from frame 4.
    next_ = k <= 1 ? 0 : k - 1;
    pos_ = p;
    skip_ = p - static_cast<int64_t>(next_) * kPerFrame;
    pend_.clear();
    return {};
  }

 private:
  // Extends the frame index by one frame; at the first failure the index is
  // complete and fixes the length.
  bool findMore() {
    if (!more_) return false;
    dl_->waitFor(scanAt_ + 7);
    const std::string_view h = win_.at(scanAt_, 7);
    int rate = 0, length = 0;
    if (adtsHeader(h, rate, length)) {
      offs_.push_back(scanAt_);
      sizes_.push_back(length);
      scanAt_ += length;
      return true;
    }
    more_ = false;
    // The counted length replaces the estimate from init.
    frames_ = static_cast<int64_t>(offs_.size()) * kPerFrame;
    return false;
  }

  // The returned span points into packet_ and holds only until the next call, which may overwrite
  // or move the buffer.
  Result<std::span<const char>> readPacket(int64_t off, int size) {
    if (packet_.size() < static_cast<size_t>(size)) packet_.resize(static_cast<size_t>(size));
    auto r = file_.ReadAt(std::span(packet_.data(), static_cast<size_t>(size)), off);
    if (r.n < static_cast<size_t>(size)) return r.err ? r.err : ErrUnexpectedEOF();
    return std::span<const char>(packet_.data(), static_cast<size_t>(size));
  }

  av::packetDecoder fd_;
  int rate_;
  std::vector<int64_t> offs_;
  std::vector<int> sizes_;
  bool more_ = true;
  int64_t scanAt_;
  window win_;
  downloadFile file_;
  int64_t frames_ = -1;
  size_t next_ = 0;
  int64_t skip_ = 0;
  std::vector<char> packet_;
  sampleQueue pend_;
};

}  // namespace

// The mask F6 leaves out the MPEG version and checksum bits, so either value of both passes. The
// 13-bit length includes the header, hence the minimum of 7: bytes 3 to 5 of 80 2E 60 give 368 + 3
// = 371. rate is set only on success.
bool adtsHeader(std::string_view b, int& rate, int& length) {
  if (b.size() < 7) return false;
  const auto u = [&](int i) { return static_cast<uint8_t>(b[i]); };
  const int freq = (u(2) >> 2) & 0x0F;
  length = ((u(3) & 0x03) << 11) | (u(4) << 3) | (u(5) >> 5);
  if (u(0) != 0xFF || (u(1) & 0xF6) != 0xF0 || freq > 12 || length < 7) return false;
  rate = kRates[freq];
  return true;
}

Result<std::unique_ptr<stream>> openADTSStream(std::shared_ptr<download> dl, int64_t start, int64_t durationMs) {
  dl->waitFor(start + 7);
  int rate = 0, length = 0;
  if (!adtsHeader(dl->peek(start, 7), rate, length)) return Error::New("aac: not an ADTS stream");
  auto dec = av::packetDecoder::open(AV_CODEC_ID_AAC);
  if (!dec.ok()) return dec.error();
  auto s = std::make_unique<adtsStream>(std::move(dl), start, rate, std::move(*dec));
  s->init(durationMs);
  return std::unique_ptr<stream>(std::move(s));
}

}  // namespace vozo::player

// The WAV stream: RIFF/WAVE and RF64 read straight from the download with
// our own header parser and sample conversion; no decoder involved.
#include <bit>
#include <cstring>

#include "music/format.h"
#include "player/av.h"
#include "player/open_stream.h"
#include "player/ranges.h"
#include "player/stream_base.h"
#include "player/wav_format.h"

namespace vozo::player {

namespace {

// The casts through uint8_t matter: where char is signed, a byte of 0x80 or more would widen to a
// negative int and set the upper bits.
uint16_t le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | (uint32_t{le16(b, at + 2)} << 16); }
uint64_t le64(std::string_view b, size_t at) { return le32(b, at) | (uint64_t{le32(b, at + 4)} << 32); }

class wavStream final : public streamBase {
 public:
  // The base constructor has taken dl by the time r_ is built, so the reader is given dl_ instead.
  wavStream(std::shared_ptr<download> dl, wavFormat f, int64_t start, int64_t frames)
      : streamBase(std::move(dl)), f_(f), start_(start), frames_(frames), r_(dl_, start) {
    width_ = (f_.bits + 7) / 8;
    if (f_.channels > 2) {
      AVChannelLayout l{};
      // The mask counts only when it names exactly as many speakers as there are channels; six
      // channels with a two-bit mask are mixed by count instead.
      if (f_.mask != 0 && std::popcount(f_.mask) == f_.channels &&
          ffmpeg::fn().av_channel_layout_from_mask(&l, f_.mask) == 0) {
        mix_ = av::stereoMix(l);
      } else {
        mix_ = av::stereoMix::forChannels(f_.channels);
      }
      ffmpeg::fn().av_channel_layout_uninit(&l);
      tmp_.resize(static_cast<size_t>(f_.channels));
    }
    makeSpectrum(f_.rate);
  }

  int64_t Len() override { return frames_; }
  int SampleRate() override { return f_.rate; }

  Result<size_t> Read(std::span<float> samples) override {
    int64_t want = static_cast<int64_t>(samples.size() / 2);
    // A negative frames_ means the length is unknown; then only the reader tells where the data
    // ends.
    if (frames_ >= 0) want = std::min(want, frames_ - pos_);
    if (want <= 0) return ErrEOF();
    const size_t bytes = static_cast<size_t>(want) * static_cast<size_t>(f_.align);
    if (buf_.size() < bytes) buf_.resize(bytes);
    auto r = r_.ReadFull(std::span(buf_.data(), bytes));
    if (!r.ok()) return r.error();
    const size_t frames = *r / static_cast<size_t>(f_.align);
    if (frames == 0) return ErrEOF();
    // A partial frame at the end is left for the reader position to skip.
    for (size_t i = 0; i < frames; i++) {
      const char* fr = buf_.data() + i * static_cast<size_t>(f_.align);
      float l, rt;
      if (f_.channels == 1) {
        l = rt = sample(f_, fr);
      } else if (f_.channels == 2) {
        l = sample(f_, fr);
        rt = sample(f_, fr + width_);
      } else {
        // Channels sit width_ bytes apart but frames sit align bytes apart, so padding at the end
        // of a frame is skipped.
        for (int c = 0; c < f_.channels; c++) tmp_[static_cast<size_t>(c)] = sample(f_, fr + c * width_);
        mix_.mix(tmp_.data(), l, rt);
      }
      samples[2 * i] = l;
      samples[2 * i + 1] = rt;
    }
    // Must run before produced(), which advances pos_. With align 4 and 10 bytes read, two frames
    // are delivered and the reader restarts at frame pos_ + 2, where the 2 stray bytes begin.
    if (*r % static_cast<size_t>(f_.align) != 0) r_ = downloadReader(dl_, start_ + (pos_ + static_cast<int64_t>(frames)) * f_.align);
    produced(std::span<const float>(samples.data(), frames * 2));
    return frames * 2;
  }

  // Positions outside the song are clamped, not refused; at frames_ itself the next Read answers
  // ErrEOF. pos_ and r_ must move together: Read works out what is left from pos_ but takes its
  // bytes from r_.
  Error SetPosition(int64_t p) override {
    p = std::max<int64_t>(p, 0);
    if (frames_ >= 0) p = std::min(p, frames_);
    pos_ = p;
    r_ = downloadReader(dl_, start_ + p * f_.align);
    return {};
  }

 private:
  wavFormat f_;
  int64_t start_;
  int64_t frames_;
  downloadReader r_;
  int width_ = 0;
  av::stereoMix mix_;
  std::vector<float> tmp_;
  std::vector<char> buf_;
};

}  // namespace

Result<wavFormat> parseWAVFormat(std::string_view b) {
  if (b.size() < 16) return Error::New("wav: short format");
  int tag = le16(b, 0);
  wavFormat f;
  f.channels = le16(b, 2);
  f.rate = static_cast<int>(le32(b, 4));
  f.align = le16(b, 12);
  f.bits = le16(b, 14);
  // An extensible format keeps the real tag at offset 24, at the start of its sub-format, so 26
  // bytes are needed to read it.
  if (tag == 0xFFFE && b.size() >= 26) {
    if (b.size() >= 24) f.mask = le32(b, 20);
    tag = le16(b, 24);
  }
  if (tag == 1 && f.bits >= 8 && f.bits <= 32) {
    f.isFloat = false;
  } else if (tag == 3 && (f.bits == 32 || f.bits == 64)) {
    f.isFloat = true;
  } else {
    return Error::New("wav: only PCM and floating point are supported");
  }
  // A frame must hold all its channels, or sample() would read past it: two channels of 24 bits
  // need an align of at least 6. This also keeps align above 0 for the divisions by it.
  if (!(f.channels > 0 && f.rate > 0 && f.align >= f.channels * ((f.bits + 7) / 8)))
    return Error::New("wav: bad format");
  if (!rateInRange(le32(b, 4))) return Error::New(Sprintf("wav: sample rate %d Hz is out of range", le32(b, 4)));
  return f;
}

float sample(const wavFormat& f, const char* p) {
  const auto u = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(p[i])); };
  if (f.isFloat) {
    if (f.bits == 64) {
      double d;
      std::memcpy(&d, p, 8);
      return static_cast<float>(d);
    }
    float v;
    std::memcpy(&v, p, 4);
    return v;
  }
  switch ((f.bits + 7) / 8) {
    case 1:
      // 8-bit samples are unsigned around 128: 0 gives -1 and 255 gives about 0.992.
      return (static_cast<float>(u(0)) - 128) / 128;
    case 2:
      return static_cast<float>(static_cast<int16_t>(u(0) | (u(1) << 8))) / 32768;
    case 3:
      // The three bytes fill the top of the 32-bit value so that their sign bit becomes its sign:
      // 00 00 80 gives -1.
      return static_cast<float>(static_cast<int32_t>((u(0) << 8) | (u(1) << 16) | (u(2) << 24)) / 2147483648.0);
    default:
      return static_cast<float>(static_cast<int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24)) / 2147483648.0);
  }
}

Result<wavHeaderInfo> wavHeader(download& d) {
  if (d.waitFor(12) < 12) return ErrUnexpectedEOF();
  const std::string h = d.peek(0, 12);
  if ((h.compare(0, 4, "RIFF") != 0 && h.compare(0, 4, "RF64") != 0) || h.compare(8, 4, "WAVE") != 0)
    return Error::New("wav: not a WAV file");
  int64_t ds64 = 0;
  bool haveFormat = false;
  wavHeaderInfo out;
  for (int64_t at = 12;;) {
    if (d.waitFor(at + 8) < at + 8) return ErrUnexpectedEOF();
    const std::string c = d.peek(at, 8);
    const uint32_t size = le32(c, 4);
    const std::string_view id = std::string_view(c).substr(0, 4);
    if (id == "data") {
      if (!haveFormat) return Error::New("wav: no format before the data");
      out.start = at + 8;
      // 0xFFFFFFFF says the real size is the one read from ds64; without that chunk the size stays
      // 0, which means unknown.
      out.size = size == 0xFFFFFFFF ? ds64 : size;
      return out;
    }
    if (id == "ds64") {
      const std::string body = d.peek(at + 8, 16);
      if (body.size() == 16) ds64 = static_cast<int64_t>(le64(body, 8));
    } else if (id == "fmt ") {
      if (d.waitFor(at + 8 + size) < at + 8 + static_cast<int64_t>(size)) return ErrUnexpectedEOF();
      auto f = parseWAVFormat(d.peek(at + 8, std::min<int64_t>(size, 64)));
      if (!f.ok()) return f.error();
      out.format = *f;
      haveFormat = true;
    }
    // Chunks are padded to an even length: a size of 17 moves on 8 + 17 + 1 = 26 bytes.
    at += 8 + static_cast<int64_t>(size) + (size & 1);
  }
}

Result<std::unique_ptr<stream>> openWAVStream(std::shared_ptr<download> dl) {
  auto h = wavHeader(*dl);
  if (!h.ok()) return h.error();
  int64_t frames = -1;
  // The header's size wins over the download's; with neither, frames stays -1. The division drops
  // a partial last frame: 10 bytes at align 4 make 2 frames.
  if (h->size > 0) {
    frames = h->size / h->format.align;
  } else if (dl->size() > 0) {
    frames = (dl->size() - h->start) / h->format.align;
  }
  return std::unique_ptr<stream>(std::make_unique<wavStream>(std::move(dl), h->format, h->start, frames));
}

}  // namespace vozo::player

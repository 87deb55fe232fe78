/*
 * Reads a song's container with FFmpeg over a download and decodes its audio stream to stereo
 * floats. FFmpeg pulls bytes through the readPacket and seekBytes callbacks; decodeMore turns
 * packets into samples in out_, and read serves callers from there. After a seek, decoding usually
 * begins before the target, and decodeMore discards the surplus by timestamp (dropBefore_) or by
 * count (skip_). A failed download read is kept in readErr_, since FFmpeg's callback can pass on
 * only a number.
 */
#include "player/demuxer.h"

#include <limits>

#include "ffmpeg/libraries.h"

#include "music/format.h"
#include "player/ranges.h"

namespace vozo::player {

namespace {

constexpr int kIOBuffer = 65536;
// Frames decoded before a seek's target for codecs whose frames depend on
// the one before: four MP3 frames, more than two AAC frames.
constexpr int64_t kPreroll = 4608;

// The only decoders a song's container may ask for.
constexpr const char* kCodecs = "aac,alac,mp3float,mp3,flac,vorbis,opus";

bool allowedCodec(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_AAC: case AV_CODEC_ID_ALAC: case AV_CODEC_ID_MP3: case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_VORBIS: case AV_CODEC_ID_OPUS:
      return true;
    default:
      return false;
  }
}

// A container can name other files to load, and FFmpeg would open them through this hook. Refusing
// keeps all reading on the given download.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

// Builds the demuxer step by step; on an early return the destructor releases what has been set so
// far.
Result<std::unique_ptr<demuxer>> demuxer::open(std::shared_ptr<download> dl, const char* format, bool seekable) {
  if (Error err = ffmpeg::Load()) return Errorf("player: %w", err);
  av::quiet();
  auto d = std::make_unique<demuxer>(key{});
  d->dl_ = dl;
  d->file_ = downloadFile(std::move(dl));
  auto* buf = static_cast<unsigned char*>(ffmpeg::fn().av_malloc(kIOBuffer));
  if (!buf) return Error::New("player: out of memory");
  // FFmpeg keeps d's raw address for the callbacks, so the object must not move; it lives behind a
  // unique_ptr from the start.
  d->io_ = ffmpeg::fn().avio_alloc_context(buf, kIOBuffer, 0, d.get(), &demuxer::readPacket, nullptr,
                                           seekable ? &demuxer::seekBytes : nullptr);
  if (!d->io_) {
    // Without a context nothing owns the buffer yet, so it is freed by hand.
    ffmpeg::fn().av_free(buf);
    return Error::New("player: out of memory");
  }
  d->io_->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;

  const AVInputFormat* in = ffmpeg::fn().av_find_input_format(format);
  if (!in) return Error::New(Sprintf("player: no %s reader", format));
  d->fmt_ = ffmpeg::fn().avformat_alloc_context();
  if (!d->fmt_) return Error::New("player: out of memory");
  d->fmt_->pb = d->io_;
  d->fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  d->fmt_->io_open = refuseOpen;
  AVDictionary* opts = nullptr;
  ffmpeg::fn().av_dict_set(&opts, "format_whitelist", in->name, 0);
  ffmpeg::fn().av_dict_set(&opts, "protocol_whitelist", "none", 0);
  ffmpeg::fn().av_dict_set(&opts, "codec_whitelist", kCodecs, 0);
  const int rc = ffmpeg::fn().avformat_open_input(&d->fmt_, nullptr, in, &opts);
  ffmpeg::fn().av_dict_free(&opts);
  if (rc < 0) {
    d->fmt_ = nullptr;  // freed by the failed open
    // The download's own error says more than the I/O code FFmpeg made of it, so it goes first.
    if (d->readErr_) return d->readErr_;
    return av::avError(format, rc);
  }

  // The first audio stream; its rate and channels may be known only to the
  // decoder (from the codec's own header), so no stream is passed over for
  // lacking them here.
  for (unsigned i = 0; i < d->fmt_->nb_streams && d->stream_ < 0; i++)
    if (d->fmt_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) d->stream_ = static_cast<int>(i);
  if (d->stream_ < 0) return Error::New(Sprintf("%s: no audio", format));
  // Packets of other streams, such as cover art, are of no use here and are dropped by the reader.
  for (unsigned i = 0; i < d->fmt_->nb_streams; i++)
    if (static_cast<int>(i) != d->stream_) d->fmt_->streams[i]->discard = AVDISCARD_ALL;
  AVStream* st = d->fmt_->streams[d->stream_];
  // Checked on the codec the container declares, before a decoder for it is opened.
  if (!allowedCodec(st->codecpar->codec_id))
    return Error::New(
        Sprintf("%s: unsupported audio codec %s", format, ffmpeg::fn().avcodec_get_name(st->codecpar->codec_id)));
  auto codec = av::openDecoder(st->codecpar->codec_id, st->codecpar);
  if (!codec.ok()) return codec.error();
  d->codec_ = std::move(*codec);
  d->frame_.reset(ffmpeg::fn().av_frame_alloc());
  d->pkt_.reset(ffmpeg::fn().av_packet_alloc());
  if (!d->frame_ || !d->pkt_) return Error::New("player: out of memory");
  d->timeBase_ = st->time_base;
  // The stream info from the FLAC header is kept for seekArriving, which finds frames without
  // FFmpeg's seek.
  if (st->codecpar->codec_id == AV_CODEC_ID_FLAC && st->codecpar->extradata)
    d->flac_ = parseFLACInfo(std::string_view(reinterpret_cast<const char*>(st->codecpar->extradata),
                                              static_cast<size_t>(st->codecpar->extradata_size)));
  if (d->codec_->sample_rate <= 0 || d->codec_->ch_layout.nb_channels <= 0) {
    // Known only once a frame is decoded.
    d->rate_ = 1;
    // Decoding one frame makes the codec fill in rate and layout. Its samples stay in out_ for the
    // first read, and the real rate replaces the 1 right after.
    d->decodeMore();
  }
  d->rate_ = d->codec_->sample_rate;
  d->channels_ = d->codec_->ch_layout.nb_channels;
  if (d->rate_ <= 0) return Error::New(Sprintf("%s: no sample rate", format));
  if (!rateInRange(d->rate_)) return Error::New(Sprintf("%s: sample rate %d Hz is out of range", format, d->rate_));
  if (d->channels_ > 0) d->mix_ = av::stereoMix(d->codec_->ch_layout);
  // The stream's own duration is preferred. The container's counts microseconds: 2500000 at 48000
  // Hz gives 120000 frames. With neither, length_ is left as it was.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
    d->length_ = ffmpeg::fn().av_rescale_q(st->duration, st->time_base, AVRational{1, d->rate_});
  } else if (d->fmt_->duration != AV_NOPTS_VALUE && d->fmt_->duration > 0) {
    d->length_ = ffmpeg::fn().av_rescale(d->fmt_->duration, d->rate_, AV_TIME_BASE);
  }
  return d;
}

// With custom I/O, closing the input leaves io_ alone, so it is freed here afterwards. FFmpeg may
// have replaced the buffer from open, which is why the one now in io_ is freed.
demuxer::~demuxer() {
  if (fmt_) ffmpeg::fn().avformat_close_input(&fmt_);
  if (io_) {
    ffmpeg::fn().av_freep(&io_->buffer);
    ffmpeg::fn().avio_context_free(&io_);
  }
}

int demuxer::readPacket(void* opaque, uint8_t* buf, int size) {
  auto* d = static_cast<demuxer*>(opaque);
  auto r = d->file_.Read(std::span(reinterpret_cast<char*>(buf), static_cast<size_t>(size)));
  if (!r.ok()) {
    if (Is(r.error(), ErrEOF())) return AVERROR_EOF;
    d->readErr_ = r.error();
    return AVERROR(EIO);
  }
  return static_cast<int>(*r);
}

int64_t demuxer::seekBytes(void* opaque, int64_t offset, int whence) {
  auto* d = static_cast<demuxer*>(opaque);
  // FFmpeg asks for the size through the same callback. The largest int64 marks an unknown length
  // and is answered with ENOSYS instead of a false size.
  if (whence & AVSEEK_SIZE) {
    const int64_t len = d->file_.knownLength();
    return len == std::numeric_limits<int64_t>::max() ? AVERROR(ENOSYS) : len;
  }
  // The force flag may be combined with the origin and would spoil the comparisons below.
  whence &= ~AVSEEK_FORCE;
  const enum whence w = whence == SEEK_CUR ? whence::current : whence == SEEK_END ? whence::end : whence::start;
  auto r = d->file_.Seek(offset, w);
  return r.ok() ? *r : AVERROR(EINVAL);
}

// Asks the decoder for a frame first and feeds it a packet only when it wants input. Returns true
// once samples were added to out_, and false when the decoder is drained.
bool demuxer::decodeMore() {
  for (;;) {
    int rc = ffmpeg::fn().avcodec_receive_frame(codec_.get(), frame_.get());
    if (rc == 0) {
      AVFrame* f = frame_.get();
      if (f->ch_layout.nb_channels != mix_.channels()) mix_ = av::stereoMix(f->ch_layout);
      std::vector<float>& out = out_.buffer();
      const size_t base = out.size();
      mix_.append(f, out);
      // skip_ may span several frames: each takes off what it can, and the rest carries over to
      // the next.
      if (skip_ > 0) {
        const int64_t drop = std::min<int64_t>(skip_, static_cast<int64_t>(out.size() - base) / 2);
        out.erase(out.begin() + static_cast<ptrdiff_t>(base), out.begin() + static_cast<ptrdiff_t>(base + drop * 2));
        skip_ -= drop;
      }
      // For a target of 10000, a frame covering 8192 to 9215 goes whole. The next, from 9216,
      // loses 784 samples, keeps 240, and ends the dropping because it reaches past the target.
      if (dropBefore_ >= 0) {
        const int64_t pts = f->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
          const int64_t start = ffmpeg::fn().av_rescale_q(pts, timeBase_, AVRational{1, rate_});
          const int64_t drop = std::min<int64_t>(dropBefore_ - start, f->nb_samples);
          if (drop > 0) out.erase(out.begin() + static_cast<ptrdiff_t>(base),
                                  out.begin() + static_cast<ptrdiff_t>(base + static_cast<size_t>(drop) * 2));
          if (start + f->nb_samples > dropBefore_) dropBefore_ = -1;
        } else {
          // Without a timestamp the frame can't be placed, so it is kept and the dropping ends.
          dropBefore_ = -1;
        }
      }
      ffmpeg::fn().av_frame_unref(f);
      // A frame that was dropped whole leaves nothing to hand out, so the loop goes on to the
      // next.
      if (out.size() > base) return true;
      continue;
    }
    if (rc == AVERROR_EOF) return false;
    if (rc != AVERROR(EAGAIN)) continue;  // a frame that failed to decode is skipped
    if (eof_) {
      // Drained: the decoder was flushed and has nothing more.
      return false;
    }
    rc = ffmpeg::fn().av_read_frame(fmt_, pkt_.get());
    if (rc < 0) {
      eof_ = true;
      if (rc != AVERROR_EOF && readErr_) err_ = readErr_;
      // The null packet starts draining, so frames the decoder still holds come out before the
      // end. This happens after a read error too.
      ffmpeg::fn().avcodec_send_packet(codec_.get(), nullptr);
      continue;
    }
    // The decoder has just asked for input, so it has room. A packet it rejects is simply passed
    // over.
    if (pkt_->stream_index == stream_) ffmpeg::fn().avcodec_send_packet(codec_.get(), pkt_.get());
    ffmpeg::fn().av_packet_unref(pkt_.get());
  }
}

Result<size_t> demuxer::read(std::span<float> dst) {
  return out_.read(dst, [this] { return decodeMore(); }, err_);
}

Error demuxer::seek(int64_t frame) {
  // FFmpeg's own FLAC seek reads the end of the file first (or gives up
  // without a size); in a song still arriving, the frame is found in the
  // bytes up to it.
  if (flac_ && !dl_->onDisk() && !(dl_->done() && !dl_->err())) return seekArriving(frame);
  // AAC frames overlap and MP3 frames borrow bytes from earlier ones:
  // decoding starts early enough for the target's frame to come out whole,
  // and what comes before the target is dropped below.
  const auto id = codec_->codec_id;
  const int64_t preroll = id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP3 ? kPreroll : 0;
  // For AAC and a target of 44100 this aims at 39492; near the start it is held at 0. The backward
  // flag picks a point at or before that time, never one after it.
  const int64_t ts = ffmpeg::fn().av_rescale_q(std::max<int64_t>(frame - preroll, 0), AVRational{1, rate_}, timeBase_);
  const int rc = ffmpeg::fn().av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    if (readErr_) return readErr_;
    return av::avError("seek", rc);
  }
  // State is cleared only after the seek worked. Leftover samples, the end mark or an old error
  // would otherwise carry over to the new position.
  ffmpeg::fn().avcodec_flush_buffers(codec_.get());
  out_.clear();
  eof_ = false;
  err_ = {};
  dropBefore_ = frame;
  skip_ = 0;
  return {};
}

// Looks up the FLAC frame holding the target in the download itself, moves the byte position
// there, and lets decodeMore drop the samples before the target.
Error demuxer::seekArriving(int64_t frame) {
  // Negative until first found, then reused, since the start of the audio doesn't move.
  if (audioStart_ < 0) {
    auto start = flacAudioStart(*dl_);
    if (!start.ok()) return start.error();
    audioStart_ = *start;
  }
  auto f = findFLACFrame(*dl_, audioStart_, *flac_, std::max<int64_t>(frame, 0));
  if (!f.ok()) return f.error();
  if (int64_t rc = ffmpeg::fn().avio_seek(fmt_->pb, f->offset, SEEK_SET); rc < 0) {
    return av::avError("seek", static_cast<int>(rc));
  }
  // The container reader doesn't know that the bytes under it jumped, so its buffered packets must
  // go as well as the decoder's state.
  ffmpeg::fn().avformat_flush(fmt_);
  ffmpeg::fn().avcodec_flush_buffers(codec_.get());
  out_.clear();
  eof_ = false;
  err_ = {};
  dropBefore_ = -1;
  // If the target is 100000 and the found frame begins at 98304, 1696 samples are skipped.
  // dropBefore_ is off here, just as seek sets skip_ to 0, so the two never cut the same audio
  // twice.
  skip_ = std::max<int64_t>(frame, 0) - f->sample;
  return {};
}

}  // namespace vozo::player

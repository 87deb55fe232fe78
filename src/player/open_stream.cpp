/*
 * Looks for a container's mark at the very start, then for a codec's mark behind a leading ID3
 * tag, and lets MP3 take whatever is left; openShared makes the same choice on a reference of its
 * own.
 */
#include "player/open_stream.h"

#include "player/mpeg_audio.h"
#include "player/ranges.h"
#include "player/stream_base.h"

namespace vozo::player {

namespace {

bool adtsStart(std::string_view b) {
  int rate = 0, length = 0;
  return adtsHeader(b, rate, length);
}

}  // namespace

Result<std::unique_ptr<stream>> openStream(std::shared_ptr<download> dl, int64_t durationMs) {
  // A track's duration comes from a source or a plug-in; it is multiplied by
  // the sample rate below.
  durationMs = saneMs(durationMs);
  dl->waitFor(12);
  const std::string head = dl->peek(0, 12);
  if (head.size() == 12) {
    if (head.compare(4, 4, "ftyp") == 0) return openMP4Stream(std::move(dl));
    if ((head.compare(0, 4, "RIFF") == 0 || head.compare(0, 4, "RF64") == 0) && head.compare(8, 4, "WAVE") == 0)
      return openWAVStream(std::move(dl));
  }
  const int64_t t = id3Size(*dl);
  // Seven bytes are asked for but four are enough to go on: with t = 0, a 5-byte file is still
  // tested, and a 3-byte one goes straight to MP3.
  if (dl->waitFor(t + 7) >= t + 4) {
    const std::string b = dl->peek(t, 7);
    if (b.compare(0, 4, "OggS") == 0) return openOggStream(std::move(dl), durationMs);
    if (b.compare(0, 4, "fLaC") == 0) return openFLACStream(std::move(dl));
    if (adtsStart(b)) return openADTSStream(std::move(dl), t, durationMs);
  }
  return openMP3Stream(std::move(dl), durationMs);
}

Result<std::unique_ptr<stream>> openShared(std::shared_ptr<download> dl, int64_t durationMs) {
  if (!dl->share()) return Error::New("player: the song is gone");
  auto s = openStream(dl, durationMs);
  if (!s.ok()) {
    dl->release();
    return s.error();
  }
  // The hook is set only on success, which is why the failure path releases by hand. The cast is
  // unchecked, so each opener must return a streamBase.
  static_cast<streamBase&>(**s).setDrop([d = dl.get()] { d->release(); });
  return s;
}

}  // namespace vozo::player

// Opening a song's decoder: the first bytes of the download choose the
// format (MP4, WAV, Ogg Vorbis, FLAC, AAC in ADTS frames, else MP3).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "music/result.h"
#include "player/download.h"
#include "player/stream.h"

namespace vozo::player {

// Opens the decoder that the download's first bytes call for; `durationMs`
// is the track's known duration, 0 when unknown. May block until the first
// bytes arrive. On failure the caller still owns (and closes) the download.
Result<std::unique_ptr<stream>> openStream(std::shared_ptr<download> dl, int64_t durationMs);

// A second, independent stream over a song already loaded; closing it only
// releases its reference and never cancels the song's fetching.
Result<std::unique_ptr<stream>> openShared(std::shared_ptr<download> dl, int64_t durationMs);

// The ADTS fixed-header test; gives the sample rate and the frame length.
bool adtsHeader(std::string_view bytes, int& rate, int& length);

Result<std::unique_ptr<stream>> openMP3Stream(std::shared_ptr<download> dl, int64_t durationMs);
Result<std::unique_ptr<stream>> openWAVStream(std::shared_ptr<download> dl);
Result<std::unique_ptr<stream>> openADTSStream(std::shared_ptr<download> dl, int64_t start, int64_t durationMs);
Result<std::unique_ptr<stream>> openOggStream(std::shared_ptr<download> dl, int64_t durationMs);
Result<std::unique_ptr<stream>> openMP4Stream(std::shared_ptr<download> dl);
Result<std::unique_ptr<stream>> openFLACStream(std::shared_ptr<download> dl);

}  // namespace vozo::player

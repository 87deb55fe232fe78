/*
 * Both openers return an error at once, without reading the download or making a stream.
 */
#include "player/open_stream.h"

namespace vozo::player {

Result<std::unique_ptr<stream>> openWAVStream(std::shared_ptr<download>) { return Error::New("wav: not yet"); }
Result<std::unique_ptr<stream>> openADTSStream(std::shared_ptr<download>, int64_t, int64_t) {
  return Error::New("aac: not yet");
}

}  // namespace vozo::player

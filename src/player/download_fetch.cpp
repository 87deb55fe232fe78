#include "player/download.h"

namespace vozo::player {

std::shared_ptr<download> download::startDownload(std::string, int64_t size, std::map<std::string, std::string>,
                                                  std::optional<partFile> part, keepFunc keep,
                                                  downloadLimits limits) {
  return startWith([](const fetchCalls&) { return Error::New("player: no HTTP client yet"); }, size,
                   std::move(part), std::move(keep), limits);
}

}  // namespace vozo::player

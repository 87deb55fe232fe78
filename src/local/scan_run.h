// One scan of the music folders: walk, reuse the entries of unchanged files,
// read new and changed files on the reader tasks, publish catalogs as it
// goes and save the index. The local source runs it on its scan task and
// supplies the catalog, publishing, saving and file reading.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "local/catalog.h"
#include "local/entry.h"
#include "local/folder_walk.h"
#include "local/local.h"

namespace vozo::local {

// What a scan needs of the local source. Called on the scan task, except
// readFile, which runs on the reader tasks, several at once.
class scanTarget {
 public:
  virtual ~scanTarget() = default;
  // The catalog now shown.
  virtual std::shared_ptr<const catalog> currentCatalog() const = 0;
  // Builds a catalog of the entries and shows it if `gen` is still the newest scan.
  virtual void publish(uint64_t gen, const entryMap& entries, bool final) = 0;
  // The final publish of a scan that found everything as the current catalog
  // has it: the catalog stays, as a rebuild would make the same one.
  virtual void publishUnchanged(uint64_t gen) = 0;
  // Writes the index of these entries.
  virtual void saveIndex(const entryMap& entries) = 0;
  // Reads one file; none when it cannot be read or is not playable.
  virtual std::optional<entry> readFile(const found& f) = 0;
};

struct scanOptions {
  int publishEvery = 300;                     // files read between catalogs shown while scanning
  std::chrono::milliseconds publishLag{1000};  // least time between them
  std::chrono::milliseconds saveEvery{5000};  // least time between index writes while reading
  int readers = 0;                            // reader tasks; 0 for readerCount()
};

// Runs scan generation `gen` over the folders. Once `stop` is requested it
// stops walking and reading, publishes and saves nothing more, and returns
// after the reader tasks have ended.
void runScan(std::stop_token stop, uint64_t gen, const std::vector<std::string>& folders, scanTarget& target,
             const scanOptions& options = {});

// Whether a kept cover file is still there: an empty path counts as kept;
// each path is asked of the file system at most once per `seen`.
bool coverKept(const std::string& cover, std::unordered_map<std::string, bool>& seen);

}  // namespace vozo::local

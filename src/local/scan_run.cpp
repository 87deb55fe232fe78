#include "local/scan_run.h"

#include <sys/stat.h>

#include "local/file_readers.h"

namespace vozo::local {

bool coverKept(const std::string& cover, std::unordered_map<std::string, bool>& seen) {
  if (cover.empty()) return true;
  if (auto it = seen.find(cover); it != seen.end()) return it->second;
  struct stat st {};
  // Covers are written unsynced: an empty one is what a crash left.
  bool kept = ::stat(cover.c_str(), &st) == 0 && st.st_size > 0;
  seen.emplace(cover, kept);
  return kept;
}

void runScan(std::stop_token stop, uint64_t gen, const std::vector<std::string>& folders, scanTarget& target,
             const scanOptions& options) {
  std::vector<found> files = walk(stop, folders);
  if (stop.stop_requested()) return;

  std::shared_ptr<const catalog> old = target.currentCatalog();
  const size_t oldCount = old ? old->items.size() : 0;
  entryMap entries;
  entries.reserve(files.size());
  std::unordered_map<std::string, bool> seen;
  std::vector<found> toRead;
  bool sidecarChanged = false;

  for (auto& f : files) {
    const item* o = nullptr;
    if (old) {
      if (auto it = old->byPath.find(f.path); it != old->byPath.end()) o = it->second;
    }
    if (o == nullptr) {
      toRead.push_back(std::move(f));
      continue;
    }
    // The old entry stays visible until the file's new reading arrives.
    entry& kept = entries[f.path] = static_cast<const entry&>(*o);
    if (o->Size == f.size && o->Mod == f.mod && coverKept(o->Cover, seen)) {
      if (o->Sidecar != f.sidecar) {
        kept.Sidecar = f.sidecar;
        sidecarChanged = true;
      }
      continue;
    }
    toRead.push_back(std::move(f));
  }

  const size_t reused = entries.size();
  const bool vanished = reused < oldCount;
  if (vanished || sidecarChanged) target.publish(gen, entries, false);

  const bool readAny = !toRead.empty();
  auto lastSave = std::chrono::steady_clock::now();
  {
    fileReaders readers(stop, std::move(toRead), [&target](const found& f) { return target.readFile(f); },
                        options.readers > 0 ? options.readers : readerCount());
    int count = 0;
    std::optional<std::chrono::steady_clock::time_point> lastPublish;
    // Drained to the end even when stopped, so every reader can finish.
    while (auto e = readers.next()) {
      std::string path = e->Path;
      entries[path] = std::move(*e);
      ++count;
      if (options.publishEvery > 0 && count % options.publishEvery == 0 && !stop.stop_requested()) {
        // Every catalog is built from all entries, on a processor the
        // readers could use: a large scan would build one every few
        // milliseconds, more than a view can show. So a catalog is shown at
        // most once per publishLag.
        if (lastPublish && std::chrono::steady_clock::now() - *lastPublish < options.publishLag) continue;
        target.publish(gen, entries, false);
        auto now = std::chrono::steady_clock::now();
        lastPublish = now;
        if (now - lastSave >= options.saveEvery) {
          target.saveIndex(entries);
          lastSave = now;
        }
      }
    }
  }
  if (stop.stop_requested()) return;

  if (!vanished && !sidecarChanged && !readAny) {
    target.publishUnchanged(gen);
    return;
  }
  target.saveIndex(entries);
  target.publish(gen, entries, true);
}

}  // namespace vozo::local

/*
 * Bounds what a plug-in's text can cost: capForLog shortens one log line, logWriter strips
 * trailing line feeds and logs the result, and tailWriter keeps only the newest bytes while
 * forwarding the whole write.
 */
#include "plugin/log_writers.h"

#include "music/format.h"
#include "music/log.h"

namespace vozo::plugin {

std::string capForLog(std::string_view text) {
  if (text.size() <= kLogTextCap) return std::string(text);
  size_t cut = kLogTextCap;
  // Back up over continuation bytes so the line stays valid UTF-8.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
  return Sprintf("%s… (%d more bytes)", std::string(text.substr(0, cut)), static_cast<int64_t>(text.size() - cut));
}

size_t logWriter::Write(std::string_view bytes) const {
  std::string_view text = bytes;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  log::Printf("plugin %s: %s", id, capForLog(text));
  return bytes.size();
}

size_t tailWriter::Write(std::string_view bytes) {
  {
    std::lock_guard lock(mu_);
    if (bytes.size() >= kTail) {
      tail_.assign(bytes.substr(bytes.size() - kTail));
    } else {
      tail_.append(bytes);
      // With 8000 bytes kept and 500 arriving, the oldest 308 go.
      if (tail_.size() > kTail) tail_.erase(0, tail_.size() - kTail);
    }
  }
  // mu_ is released by now, so a slow to_ does not hold up String.
  return to_ ? to_(bytes) : bytes.size();
}

std::string tailWriter::String() const {
  std::lock_guard lock(mu_);
  return tail_;
}

}  // namespace vozo::plugin

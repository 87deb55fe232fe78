// Where a plug-in's own text goes: its console lines and its programs' error
// output reach the program's log, each line cut to a bounded length so a
// script cannot flood the log with one enormous line.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace vozo::plugin {

// The longest text one log line of a plug-in carries.
inline constexpr size_t kLogTextCap = 4096;

// `text` cut to kLogTextCap bytes (at a character boundary) with a note of
// how much was left out; unchanged when short enough.
std::string capForLog(std::string_view text);

// Logs every write as one line "plugin <id>: <text>", line feeds at its end
// removed. Safe from any thread.
struct logWriter {
  std::string id;
  // Gives the number of bytes taken: always all of them.
  size_t Write(std::string_view bytes) const;
};

// Keeps the last kTail bytes written and passes every write on to `to`.
// Written from a program's output thread while the loop reads String.
class tailWriter {
 public:
  static constexpr size_t kTail = 8192;

  explicit tailWriter(std::function<size_t(std::string_view)> to) : to_(std::move(to)) {}
  // Gives what `to` gives.
  size_t Write(std::string_view bytes);
  // The kept bytes as text.
  std::string String() const;

 private:
  std::function<size_t(std::string_view)> to_;
  mutable std::mutex mu_;  // guards tail_
  std::string tail_;
};

}  // namespace vozo::plugin

/*
 * Builds each line whole and writes it under one mutex, so lines from different threads do not
 * interleave; an installed sink gets the bare line instead.
 */
#include "music/log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace vozo::log {

namespace {

std::mutex mu;  // guards sink and the order of lines on stderr
std::function<void(std::string_view)> sink;

std::string prefix() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &tm);
  return buf;
}

}  // namespace

void Print(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::lock_guard lock(mu);
  if (sink) {
    // The sink runs with the mutex held, so it must not call Print or SetSinkForTest itself.
    sink(line);
    return;
  }
  std::string out = prefix();
  out.append(line);
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void Fatal(std::string_view line) {
  Print(line);
  std::exit(1);
}

void SetSinkForTest(std::function<void(std::string_view)> s) {
  std::lock_guard lock(mu);
  sink = std::move(s);
}

}  // namespace vozo::log

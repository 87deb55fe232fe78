// Resident memory of a process, read from /proc.
#pragma once

#include <fstream>
#include <string>

namespace vozo::bench {

// In MiB; -1 when the process is gone. "self" is this process.
inline double rssMiB(const std::string& pid = "self") {
  std::ifstream status("/proc/" + pid + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return -1;
}

}  // namespace vozo::bench

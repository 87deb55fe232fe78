// Pieces the speech tests share: scripted audio sources, a child process
// for whatever touches the process-wide library state, and temporary folders.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "music/hash.h"
#include "speech/internal.h"

namespace vozo::speech::testing {

namespace fs = std::filesystem;

// A folder removed with the fixture.
struct tempDir {
  fs::path path = fs::temp_directory_path() / ("vozo-speech-" + randomHex(6));
  tempDir() { fs::create_directories(path); }
  ~tempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Audio from a buffer of interleaved samples, handed out at most `perRead`
// frames at a time; the read that reaches `failAt` frames returns `failure`
// with its samples.
class bufferSource : public Source {
 public:
  bufferSource(int rate, int channels, std::vector<float> samples, size_t perRead = 1 << 30)
      : rate_(rate), channels_(channels), samples_(std::move(samples)), perRead_(perRead) {}

  int Channels() override { return channels_; }
  int SampleRate() override { return rate_; }
  ReadResult Read(std::span<float> out) override {
    const size_t ch = std::max(channels_, 1);
    size_t frames = std::min(out.size() / ch, perRead_);
    frames = std::min(frames, (samples_.size() - at_) / ch);
    if (failAt_ > 0) {
      const size_t stop = failAt_ * ch;
      frames = std::min(frames, at_ < stop ? (stop - at_) / ch : 0);
    }
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), frames * ch, out.begin());
    at_ += frames * ch;
    ReadResult r{frames * ch, {}};
    if (failAt_ > 0 && at_ == failAt_ * ch) r.err = failure;
    else if (frames == 0) r.err = ErrEOF();
    return r;
  }

  size_t failAt_ = 0;
  Error failure;

 private:
  int rate_;
  int channels_;
  std::vector<float> samples_;
  size_t perRead_;
  size_t at_ = 0;
};

// Runs `body` in a forked child with its error output caught; returns the
// exit status (-1 when it died of a signal) and sets `output`.
inline int inChild(const std::function<int()>& body, std::string& output) {
  char name[] = "/tmp/vozo-speech-child-XXXXXX";
  const int fd = ::mkstemp(name);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 2);
    ::dup2(fd, 1);
    const int code = body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  output = readText(name);
  ::unlink(name);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a shell command; true when it succeeds.
inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Reads a WAV file of 32-bit float samples (as sox writes them) after its
// 'data' chunk header.
inline std::vector<float> readFloatWav(const fs::path& path) {
  const std::string bytes = readText(path);
  const size_t at = bytes.find("data");
  if (at == std::string::npos) return {};
  std::vector<float> out((bytes.size() - at - 8) / sizeof(float));
  std::memcpy(out.data(), bytes.data() + at + 8, out.size() * sizeof(float));
  return out;
}

}  // namespace vozo::speech::testing

// Audio files made by the tests themselves (the ffmpeg command, or bytes
// written here), and the ways a stream reads them: complete on disk, or
// arriving through a download fed in chunks.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "player/download.h"
#include "player/open_stream.h"

namespace vozo::player::testing {

namespace fs = std::filesystem;

class tempDir {
 public:
  tempDir() {
    std::string pattern = (fs::temp_directory_path() / "vozo-audio-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~tempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Runs the ffmpeg command quietly: `input` and `output` are its arguments
// before and after the input, `out` the file made.
inline void ffmpeg(const std::string& args, const fs::path& out) {
  const std::string cmd = "ffmpeg -nostdin -v error -y " + args + " '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ASSERT_TRUE(fs::exists(out)) << cmd;
}

// A file made by the ffmpeg command once and shared by every test process
// of this user (the tests run one process per case).
inline fs::path fixture(const std::string& name, const std::string& args) {
  const fs::path dir = fs::temp_directory_path() / ("vozo-audio-fixtures-" + std::to_string(::getuid()));
  fs::create_directories(dir);
  const fs::path path = dir / (std::to_string(std::hash<std::string>{}(args)) + "-" + name);
  if (fs::exists(path)) return path;
  const fs::path tmp = dir / ("tmp-" + std::to_string(::getpid()) + "-" + name);
  ffmpeg(args, tmp);
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return path;
}

// Noise, so that an offset between two decodes shows unambiguously;
// `channels` 0 leaves the channels to a filter that follows.
inline std::string noise(double seconds, int rate = 44100, int channels = 2) {
  std::ostringstream s;
  s << "-f lavfi -i anoisesrc=d=" << seconds << ":c=pink:r=" << rate << ":a=0.3:seed=7";
  if (channels > 0) s << " -ac " << channels;
  return s.str();
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::shared_ptr<download> onDisk(const fs::path& p) {
  auto f = fileHandle::openRead(p);
  EXPECT_TRUE(f.ok());
  const auto size = static_cast<int64_t>(fs::file_size(p));
  return download::opened(std::move(*f), size);
}

// A download that receives `bytes` in chunks, pausing between them, with
// `announced` as its announced size (0: unknown).
inline std::shared_ptr<download> arriving(std::string bytes, int64_t announced, size_t chunk = 16384,
                                          std::chrono::microseconds pause = std::chrono::microseconds(200)) {
  auto fetch = [bytes = std::move(bytes), chunk, pause](const download::fetchCalls& c) -> Error {
    if (!c.status(200, "200 OK")) return {};
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      if (c.cancelled->load()) return ErrCancelled();
      if (!c.body(std::span(bytes.data() + at, std::min(chunk, bytes.size() - at)))) return ErrCancelled();
      std::this_thread::sleep_for(pause);
    }
    return {};
  };
  return download::startWith(fetch, announced, std::nullopt, nullptr);
}

// A download that receives all of `bytes` but the last `held` at once and
// the rest only once `release` turns true, so a test can act while the
// song is surely still arriving.
struct heldDownload {
  std::shared_ptr<download> dl;
  std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
};
inline heldDownload arrivingHeld(std::string bytes, int64_t announced, size_t held = 1000) {
  heldDownload h;
  auto fetch = [bytes = std::move(bytes), held, release = h.release](const download::fetchCalls& c) -> Error {
    if (!c.status(200, "200 OK")) return {};
    const size_t first = bytes.size() - std::min(held, bytes.size());
    if (!c.body(std::span(bytes.data(), first))) return ErrCancelled();
    while (!release->load()) {
      if (c.cancelled->load()) return ErrCancelled();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!c.body(std::span(bytes.data() + first, bytes.size() - first))) return ErrCancelled();
    return {};
  };
  h.dl = download::startWith(fetch, announced, std::nullopt, nullptr);
  return h;
}

// Reads a stream to its end.
inline std::vector<float> decodeAll(stream& s, size_t block = 4096) {
  std::vector<float> out, buf(block);
  for (;;) {
    auto r = s.Read(buf);
    if (!r.ok()) {
      EXPECT_TRUE(Is(r.error(), ErrEOF())) << r.error().Message();
      break;
    }
    EXPECT_EQ(*r % 2, 0u);
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(*r));
  }
  return out;
}

// Reads up to `frames` frames.
inline std::vector<float> readFrames(stream& s, size_t frames) {
  std::vector<float> out, buf(2048);
  while (out.size() < frames * 2) {
    auto r = s.Read(std::span(buf.data(), std::min(buf.size(), frames * 2 - out.size())));
    if (!r.ok()) break;
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(*r));
  }
  return out;
}

// The shift (in frames, within +-`range`) at which `part` best matches the
// full decode `all` from frame `at`: 0 means it starts exactly there.
inline int64_t bestShift(const std::vector<float>& all, const std::vector<float>& part, int64_t at, int64_t range) {
  int64_t best = 0;
  double bestErr = 1e300;
  const int64_t n = static_cast<int64_t>(part.size() / 2);
  for (int64_t d = -range; d <= range; d++) {
    const int64_t from = at + d;
    if (from < 0 || (from + n) * 2 > static_cast<int64_t>(all.size())) continue;
    double err = 0;
    for (int64_t i = 0; i < n * 2 && err < bestErr; i++) {
      const double x = all[static_cast<size_t>(from * 2 + i)] - part[static_cast<size_t>(i)];
      err += x * x;
    }
    if (err < bestErr) {
      bestErr = err;
      best = d;
    }
  }
  return best;
}

}  // namespace vozo::player::testing

// Decodes a whole file through our stream as the player does, then the
// same file with the ffmpeg command, and prints both costs:
//   decode_bench FILE
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "player/download.h"
#include "player/open_stream.h"

namespace {

double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vozo::player;
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_bench FILE\n");
    return 2;
  }
  const std::filesystem::path path = argv[1];
  auto f = vozo::fileHandle::openRead(path);
  if (!f.ok()) {
    std::fprintf(stderr, "%s\n", f.error().Message().c_str());
    return 1;
  }
  const double before = cpuSeconds(RUSAGE_SELF);
  auto dl = download::opened(std::move(*f), static_cast<int64_t>(std::filesystem::file_size(path)));
  auto s = openStream(dl, 0);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.error().Message().c_str());
    return 1;
  }
  // The audio output asks for about 10 ms at a time.
  std::vector<float> buf(2 * 441);
  int64_t frames = 0;
  for (;;) {
    auto r = (*s)->Read(buf);
    if (!r.ok()) break;
    frames += static_cast<int64_t>(*r / 2);
  }
  const int rate = (*s)->SampleRate();
  (*s)->Close();
  const double ours = cpuSeconds(RUSAGE_SELF) - before;

  const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("ffmpeg", "ffmpeg", "-v", "quiet", "-i", argv[1], "-f", "f32le", "-y", "/dev/null", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childBefore;

  std::printf("audio_s %.3f\n", static_cast<double>(frames) / rate);
  std::printf("cpu_s %.3f\n", ours);
  std::printf("ffmpeg_cpu_s %.3f\n", theirs);
  std::printf("ratio %.2f\n", theirs > 0 ? ours / theirs : 0.0);
  return 0;
}

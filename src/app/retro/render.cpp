#include "app/retro/render.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace vozo::app::retro {

int parallelWorkers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

Image render(int width, int height, const Shader& shader, double scale, int workers) {
  Image out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  if (out.width == 0 || out.height == 0) return out;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);

  // Rows are the unit of work so that workers rarely touch the shared
  // counter; each row is written by exactly one worker, so no lock is needed.
  std::atomic<int> nextRow{0};
  auto work = [&] {
    for (int j = nextRow.fetch_add(1, std::memory_order_relaxed); j < out.height;
         j = nextRow.fetch_add(1, std::memory_order_relaxed)) {
      std::uint8_t* p = out.pixels.data() + static_cast<std::size_t>(j) * out.width * 4;
      double y = (j + 0.5) / scale;
      for (int i = 0; i < out.width; ++i, p += 4) {
        texel t;
        shader(t, (i + 0.5) / scale, y);
        p[0] = toByte(t.r);
        p[1] = toByte(t.g);
        p[2] = toByte(t.b);
        p[3] = toByte(t.a);
      }
    }
  };

  int n = std::min(workers > 0 ? workers : parallelWorkers(), out.height);
  {
    // The caller is one of the workers; the others are joined when the pool
    // goes out of scope. Should the system refuse a thread, the ones running
    // simply take more rows.
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<std::size_t>(n > 1 ? n - 1 : 0));
    for (int k = 1; k < n; ++k) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
  }
  return out;
}

namespace {

// One box pass over n samples spaced `stride` apart: each sample becomes the
// mean of the 2r + 1 samples around it, those outside counting as 0.
void boxPass(double* line, std::size_t stride, int n, int r, std::vector<double>& scratch) {
  scratch.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) scratch[i] = line[i * stride];
  double norm = 1.0 / (2 * r + 1);
  double sum = 0;
  for (int i = 0; i <= r && i < n; ++i) sum += scratch[i];
  for (int i = 0; i < n; ++i) {
    line[i * stride] = sum * norm;
    if (i + r + 1 < n) sum += scratch[i + r + 1];
    if (i - r >= 0) sum -= scratch[i - r];
  }
}

}  // namespace

Image blurAlpha(const Image& source, int radius) {
  Image out;
  out.width = source.width;
  out.height = source.height;
  if (source.empty()) return out;
  int w = source.width, h = source.height, r = std::max(radius, 0);

  std::vector<double> alpha(static_cast<std::size_t>(w) * h);
  for (std::size_t k = 0; k < alpha.size(); ++k) alpha[k] = source.pixels[k * 4 + 3] / 255.0;

  std::vector<double> scratch;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) boxPass(alpha.data() + static_cast<std::size_t>(y) * w, 1, w, r, scratch);
    for (int x = 0; x < w; ++x) boxPass(alpha.data() + x, static_cast<std::size_t>(w), h, r, scratch);
  }

  out.pixels.assign(alpha.size() * 4, 0);
  for (std::size_t k = 0; k < alpha.size(); ++k) out.pixels[k * 4 + 3] = toByte(clamp01(alpha[k]));
  return out;
}

}  // namespace vozo::app::retro

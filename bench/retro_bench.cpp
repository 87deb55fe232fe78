// Times the retro artwork renders: each image on all cores, and the deck on
// one worker to show how well the rows spread. Prints the best of several
// runs in milliseconds: on a shared machine the best run is the one least
// disturbed by other work.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/retro/cassette_art.h"
#include "app/retro/render.h"
#include "app/retro/turntable_art.h"

namespace {

using vozo::app::retro::Image;

double bestMs(int runs, const std::function<Image()>& make) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    Image img = make();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (img.empty()) std::fprintf(stderr, "retro_bench: empty image\n");
    times.push_back(took.count());
  }
  return *std::min_element(times.begin(), times.end());
}

// Processor time of the whole process so far (all threads), in milliseconds.
double cpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

}  // namespace

int main() {
  namespace retro = vozo::app::retro;
  int cores = retro::parallelWorkers();
  double deck = bestMs(15, [] { return retro::renderDeck(); });
  double arm = bestMs(9, [] { return retro::renderArm(); });
  double cassette = bestMs(9, [] { return retro::renderCassette(); });
  double hub = bestMs(25, [] { return retro::renderHub(); });
  double deck1 = bestMs(5, [] { return retro::renderDeck(1); });
  // On a busy machine the wall time shows how many cores were free; the
  // processor time per render shows what the spreading itself costs.
  double before = cpuMs();
  for (int i = 0; i < 5; ++i) retro::renderDeck();
  double deckCpu = (cpuMs() - before) / 5;
  std::printf("cores %d\n", cores);
  std::printf("deck_ms %.2f\n", deck);
  std::printf("arm_ms %.2f\n", arm);
  std::printf("cassette_ms %.2f\n", cassette);
  std::printf("hub_ms %.3f\n", hub);
  std::printf("deck_ms_1core %.2f\n", deck1);
  std::printf("deck_cpu_ms %.2f (processor time of one all-core render)\n", deckCpu);
  std::printf("deck_speedup %.2f (goal at least %.1f)\n", deck1 / deck, 0.8 * cores);
  return 0;
}

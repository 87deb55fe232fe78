// The comment merge: one 20-comment page into 5,000 held comments.
// Prints "merge_ms <median of 200 runs>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/comments.h"

int main() {
  using clock = std::chrono::steady_clock;
  vozo::app::commentList held;
  for (int i = 0; i < 5000; ++i) {
    vozo::music::Comment c;
    c.ID = "comment-" + std::to_string(i);
    c.Author = "Listener " + std::to_string(i);
    c.Text = "A comment of ordinary length about the song, number " + std::to_string(i);
    c.AvatarURL = "https://example.invalid/a/" + std::to_string(i % 300) + ".jpg";
    held.list.push_back(c);
  }
  std::vector<double> ms;
  for (int run = 0; run < 200; ++run) {
    vozo::app::commentList l = held;
    vozo::music::CommentPage page;
    for (int i = 0; i < 20; ++i) {
      vozo::music::Comment c;
      c.ID = "comment-" + std::to_string(4990 + i);  // half repeat what is held
      c.Text = "new";
      page.Comments.push_back(c);
    }
    page.Total = 6000;
    page.More = true;
    const auto t0 = clock::now();
    l.merge(page);
    ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  std::printf("merge_ms %.3f\n", ms[ms.size() / 2]);
  return 0;
}

// The comments pane in the real window at 1180 × 780 over a source that
// answers at once with pages of 20 of a song's 5,000 comments, their
// avatars already in the artwork cache: the pane scrolled steadily down
// until every page is in. Also the merge alone. Prints, each as `name value`:
//   frame_p95_ms     95th percentile of the time between frames while
//                    scrolling (llvmpipe)
//   ui_p95_ms        95th percentile of the UI thread's own time per frame
//                    while scrolling
//   rows_alive_max   the most comment rows alive at once, pooled ones too
//   rows_visible     the rows one screenful of the pane shows
//   pages            pages asked for while scrolling
//   merge_ms         one 20-comment page into 5,000 held comments (median of
//                    200 runs)
// Run under xvfb-run.
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/artwork/art_cache.h"
#include "app/core/comments.h"
#include "app/core/now_playing.h"
#include "app/views/nowplaying/np_views.h"
#include "app/core/sources.h"
#include "music/source.h"
#include "player/player.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

constexpr int kComments = 5000;
constexpr int kPage = 20;
constexpr int kAvatars = 40;

music::Comment commentAt(int i, const std::vector<std::string>& avatars) {
  music::Comment c;
  c.ID = "comment-" + std::to_string(i);
  c.Author = "Listener " + std::to_string(i);
  c.Text = i % 3 == 0 ? "A longer comment about the harbour, the bridge and the song that plays over both of them, "
                        "number " + std::to_string(i)
                      : "A comment of ordinary length about the song, number " + std::to_string(i);
  c.AvatarURL = avatars.empty() ? "" : avatars[i % avatars.size()];
  c.Time = 1700000000000 - static_cast<int64_t>(i) * 600000;
  c.Likes = i % 17;
  c.Liked = i % 11 == 0;
  return c;
}

// 5,000 comments of one song, 20 a page by offset.
class CommentSource : public music::BasicSource {
 public:
  explicit CommentSource(std::vector<std::string> avatars) : avatars_(std::move(avatars)) {}
  bool Can(std::string_view c) override { return c == "comments"; }
  music::Info Info() override {
    music::Info i;
    i.ID = "bench";
    i.Name = "Bench";
    return i;
  }
  Result<music::CommentPage> Comments(const std::string&, int64_t offset) override {
    ++asked;
    music::CommentPage p;
    for (int64_t i = offset; i < std::min<int64_t>(offset + kPage, kComments); ++i) {
      p.Comments.push_back(commentAt(static_cast<int>(i), avatars_));
    }
    p.Total = kComments;
    p.More = offset + kPage < kComments;
    return p;
  }
  std::atomic<int> asked{0};

 private:
  std::vector<std::string> avatars_;
};

int countRows(QQuickItem* root) {
  int n = 0;
  // Pooled rows waiting for reuse count too: they are alive.
  if (root->objectName().startsWith(QStringLiteral("comment-")) && root->objectName() != QStringLiteral("comment-box")) {
    ++n;
  }
  for (QQuickItem* c : root->childItems()) n += countRows(c);
  return n;
}

double mergeMs() {
  using clock = std::chrono::steady_clock;
  app::commentList held;
  for (int i = 0; i < kComments; ++i) held.list.push_back(commentAt(i, {"https://example.invalid/a.jpg"}));
  std::vector<double> ms;
  for (int run = 0; run < 200; ++run) {
    app::commentList l = held;
    music::CommentPage page;
    for (int i = 0; i < kPage; ++i) {
      music::Comment c;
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
  return bench::at(ms, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-commentsbench-");
  int rowsMax = 0, rowsVisible = 0, pages = 0;
  bench::FrameSamples scroll;
  {
    const std::vector<std::string> avatars = bench::writeCovers(root / "covers", kAvatars, 84, 37);
    auto app = std::make_unique<app::App>(bench::silentOptions(root));
    QQuickWindow* win = bench::openWindow(*app);
    if (!QTest::qWaitForWindowExposed(win)) return 1;
    auto src = std::make_shared<CommentSource>(avatars);
    app->sources()->add(src);
    app->sources()->switchTo("bench");
    // Every avatar in the cache before the pane shows one.
    // (a row's avatar is 34 px, kept at three times that)
    for (const std::string& a : avatars) app->artCache()->get(a + "#102", false);
    bench::spin([&] {
      return std::all_of(avatars.begin(), avatars.end(), [&](const std::string& a) { return app->artCache()->get(a + "#102", false) != nullptr; });
    });
    bench::spinFor(500);

    music::Track t;
    t.ID = "song";
    t.Source = "bench";
    t.Name = "Harbour Song";
    t.Duration = 600000;
    app->pl()->PlayTrack({t}, 0);
    bench::spin([&] { return app->ps()->track() && app->ps()->track()->ID == "song"; });
    app->nowPlaying()->setOpen(true);
    bench::spin([&] { return app->nowPlaying()->t() >= 1; });
    app::NpViews::of(*app)->choosePane(3);
    QQuickItem* list = nullptr;
    bench::spin([&] { return (list = bench::findNamed(win->contentItem(), "comments")) != nullptr; }, 30000);
    if (!list) {
      std::fprintf(stderr, "no comment list\n");
      return 1;
    }
    bench::spinFor(800);
    rowsVisible = static_cast<int>(list->height() / 90);  // a row is about 90 px
    app::CommentState* cs = app::CommentState::of(*app);
    const auto bottom = [&] {
      return list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
             list->property("bottomMargin").toDouble() - list->height();
    };
    const int askedBefore = src->asked;
    bool done = false;
    scroll = bench::sampleFramesUntil(
        win,
        [&] {
          rowsMax = std::max(rowsMax, countRows(list));
          const double y = list->property("contentY").toDouble();
          if (!cs->more() && !cs->loading() && y >= bottom() - 0.5) done = true;
          list->setProperty("contentY", std::min(bottom(), y + 60));
        },
        [&] { return done; });
    pages = src->asked - askedBefore;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  std::printf("frame_p95_ms %.2f\n", bench::at(scroll.frames, 0.95));
  std::printf("ui_p95_ms %.2f\n", bench::at(scroll.ui, 0.95));
  std::printf("rows_alive_max %d\n", rowsMax);
  std::printf("rows_visible %d\n", rowsVisible);
  std::printf("pages %d\n", pages);
  std::printf("merge_ms %.3f\n", mergeMs());
  return 0;
}

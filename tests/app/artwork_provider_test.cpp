/*
 * Checks how the image provider turns QML image requests into cache keys and cache answers into
 * finished responses. One test drives real QML images against a loopback server, so address,
 * fetch, decode and image status are covered together. Another holds a fetch open while two
 * responses are cancelled, then lets the answer arrive late. The caches post to the UI thread, so
 * the tests run its events while they wait.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_image_provider.h"
#include "artwork_fixtures.h"
#include "support/loopback_server.h"

namespace vozo::app {
namespace {

using testing::encode;
using testing::plain;
using testing::waitUntil;

// The address is percent-decoded exactly once, so %2520 becomes %20 and stays escaped for the
// fetch. The larger side becomes the size suffix: 300 × 200 gives #300, and a side of -1 leaves
// the other to decide. With no valid side there is no suffix.
TEST(ArtImageProvider, KeysTakeTheDecodedAddressAndTheRequestedSize) {
  EXPECT_EQ(ArtImageProvider::keyFor("http%3A%2F%2Fh%2Fa.jpg%23frag", QSize(300, 200)), "http://h/a.jpg#frag#300");
  EXPECT_EQ(ArtImageProvider::keyFor("http%3A%2F%2Fh%2Fa%2520b.jpg", QSize()), "http://h/a%20b.jpg");
  EXPECT_EQ(ArtImageProvider::keyFor("file%3A%2F%2F%2Fm%2Fc.png", QSize(-1, 64)), "file:///m/c.png#64");
}

// QML images get their pictures through the cache, over the real fetcher.
TEST(ArtImageProvider, AnImageShowsTheShrunkCoverAndAFailureEndsInAnError) {
  testkit::LoopbackServer server;
  server.Serve("/cover.jpg", encode(plain(1000, 1000, QColor(30, 160, 90)), "JPG"), "image/jpeg");
  ArtCache cache(testing::postToUi, nullptr);
  QQmlEngine engine;
  // The engine takes ownership of the provider, which keeps a pointer to the cache; the cache is
  // declared first so that it outlives both.
  engine.addImageProvider(ArtImageProvider::kName, new ArtImageProvider(&cache));

  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\n"
      "Item {\n"
      "  property string good\n"
      "  property string bad\n"
      "  property alias goodImage: a\n"
      "  property alias badImage: b\n"
      "  Image { id: a; source: good ? 'image://art/' + encodeURIComponent(good) : ''; sourceSize: Qt.size(300, 300) }\n"
      "  Image { id: b; source: bad ? 'image://art/' + encodeURIComponent(bad) : ''; sourceSize: Qt.size(300, 300) }\n"
      "}\n",
      QUrl());
  // Creation is split in two so that both addresses are set before the images complete.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  root->setProperty("good", QString::fromStdString(server.Url("/cover.jpg")));
  root->setProperty("bad", QString::fromStdString(server.Url("/missing.jpg")));
  component.completeCreate();

  auto* good = root->property("goodImage").value<QObject*>();
  auto* bad = root->property("badImage").value<QObject*>();
  // The values follow the order of QML's Image.status, which arrives here as a plain number.
  enum { Null, Ready, Loading, Failed };
  ASSERT_TRUE(waitUntil([&] {
    return good->property("status").toInt() != Loading && bad->property("status").toInt() != Loading &&
           good->property("status").toInt() != Null;
  }));
  EXPECT_EQ(good->property("status").toInt(), Ready);
  EXPECT_EQ(good->property("implicitWidth").toDouble(), 300);
  EXPECT_EQ(bad->property("status").toInt(), Failed);
  EXPECT_EQ(server.Hits("/cover.jpg"), 1);
  const std::string key = server.Url("/cover.jpg") + "#300";
  ASSERT_TRUE(cache.get(key, false));
  EXPECT_EQ(cache.get(key, false)->bmp->size(), QSize(300, 300));
}

// The image loader deletes a response only after its `finished`, so one it
// gives up on (an image that went, or the loader stopping) still ends; the
// cache's answer arriving later neither ends it twice nor touches it once
// the loader has deleted it.
TEST(ArtImageProvider, ACancelledResponseEndsOnceAndALaterAnswerLeavesItBe) {
  std::mutex lock;
  std::condition_variable changed;
  bool asked = false;
  bool release = false;
  const std::string jpeg = encode(plain(64, 64, QColor(200, 40, 40)), "JPG");
  // Blocks the fetch until the test lets it go. The wait gives up the lock meanwhile, so the test
  // can read asked and set release.
  ArtCache cache(testing::postToUi, [&](std::string_view) -> Result<std::string> {
    std::unique_lock hold(lock);
    asked = true;
    changed.notify_all();
    changed.wait(hold, [&] { return release; });
    return jpeg;
  });
  ArtImageProvider provider(&cache);
  // May run twice: in the test and from answerAtEnd, whose deleter is called even for a null
  // pointer. That object is declared after the cache, so it goes first and frees the blocked
  // fetch.
  auto answer = [&] {
    std::lock_guard hold(lock);
    release = true;
    changed.notify_all();
  };
  // The cache waits for its fetches when it goes, also after a failed check.
  const std::shared_ptr<void> answerAtEnd(nullptr, [&](void*) { answer(); });

  std::unique_ptr<QQuickImageResponse> kept(provider.requestImageResponse("http%3A%2F%2Fh%2Fa.jpg", QSize(64, 64)));
  QQuickImageResponse* dropped = provider.requestImageResponse("http%3A%2F%2Fh%2Fa.jpg", QSize(64, 64));
  int keptEnds = 0;
  QObject::connect(kept.get(), &QQuickImageResponse::finished, [&] { keptEnds++; });
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard hold(lock);
    return asked;
  }));

  // No events run before the check, so cancel itself has to emit finished.
  kept->cancel();
  EXPECT_EQ(keptEnds, 1);
  dropped->cancel();
  delete dropped;

  answer();
  ASSERT_TRUE(waitUntil([&] { return cache.get("http://h/a.jpg#64", false) != nullptr; }));
  // Delivers what is still queued, so a second finished would be counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(keptEnds, 1);
  EXPECT_FALSE(kept->textureFactory());
}

}  // namespace
}  // namespace vozo::app

// The real main window over an App with a scripted source "fake" and a tall
// stand-in page for artists, for the root view's and the keys' tests.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <set>
#include <string>

#include "app_fixture.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {

using vozo::testing::FakeSource;

inline void shoot(QQuickWindow* win, const std::string& name) { testing::shoot(win, "main", name); }

class RootViewTest : public AppFixture {
 protected:
  void SetUp() override { start({"playlist", "playlists", "artist"}); }
  void start(std::set<std::string> caps) {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    now = std::chrono::steady_clock::now();
    app->setClock([this] { return now; });
    src = std::make_shared<FakeSource>("fake", std::move(caps));
    lib = app->sources()->add(src);
    // A tall page, standing in for the real pages.
    app->router().registerPage(Page::Artist, page("Tall.qml", "Rectangle { objectName: \"tall\"; implicitHeight: 3000; color: \"#c7d2fe\" }"));
  }
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }
  // A page file holding the QML text, for registerPage.
  QUrl page(const std::string& file, const std::string& qml) {
    const fs::path path = root / file;
    write(path, "import QtQuick\nimport QtQuick.Controls\nimport Vozo\nimport Vozo.Kit\n" + qml + "\n");
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  void openArtist(const std::string& id) {
    route r;
    r.page = Page::Artist;
    r.src = "fake";
    r.id = id;
    app->router().open(r);
  }
  QQuickItem* page() {
    QQuickItem* tall = nullptr;
    until([&] { return (tall = find("tall")) != nullptr; });
    return tall;
  }
  // Loads a track and waits for the mirror to show it.
  bool loadTrack() {
    music::Track t;
    t.ID = "s1";
    t.Source = "fake";
    t.Name = "Song";
    app->pl()->PlayTrack({t}, 0);
    return until([&] { return app->ps()->hasTrack(); });
  }

  QQuickWindow* win = nullptr;
  std::chrono::steady_clock::time_point now;
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

}  // namespace vozo::app::testing

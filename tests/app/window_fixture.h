// The application in a real window over a fake source, with what its window
// tests do to it: find an item, wait for it to show, click it, open a page
// and take a picture.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/core/router.h"
#include "app/kit/kit.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {

class WindowFixture : public AppFixture {
 protected:
  // `area` names the folder under build/shots its pictures go to.
  explicit WindowFixture(std::string area) : area_(std::move(area)) {}

  // The window at the size the pages are drawn for, over a signed-out fake
  // source that answers `calls`.
  void startOver(const std::set<std::string>& calls, QSize size = {1180, 780}) {
    startWindowed();
    ASSERT_FALSE(HasFatalFailure());
    win->resize(size);
    src = std::make_shared<vozo::testing::FakeSource>("fake", calls);
    lib = app->sources()->add(src);
    lib->account = music::Account{};
  }
  void TearDown() override {
    // Held answers would keep workers waiting past the record's end.
    if (src) src->releaseAll();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }

  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* find(const std::string& name) { return find(name.c_str()); }
  bool shows(const char* name, int ms = 30000) {
    return until(
        [&] {
          QQuickItem* it = find(name);
          return it != nullptr && it->isVisible();
        },
        ms);
  }
  bool hidden(const char* name) {
    QQuickItem* it = find(name);
    return it == nullptr || !it->isVisible();
  }
  // A click at `at` in the item's own coordinates, its centre by default.
  void click(QQuickItem* it, QPointF at = {-1, -1}, Qt::MouseButton button = Qt::LeftButton) {
    if (at.x() < 0) at = QPointF(it->width() / 2, it->height() / 2);
    QTest::mouseClick(win, button, {}, it->mapToScene(at).toPoint());
  }
  // Opens a page of the fake source.
  void open(Page page, const std::string& id = {}) {
    route r;
    r.page = page;
    r.src = lib->id;
    r.id = id;
    app->router().open(r);
  }
  // A picture once the last motions have ended.
  void shoot(const std::string& name, int settleMs = 250) {
    QTest::qWait(settleMs);
    testing::shoot(win, area_, name);
  }

  std::shared_ptr<vozo::testing::FakeSource> src;
  Library* lib = nullptr;

 private:
  std::string area_;
};

}  // namespace vozo::app::testing

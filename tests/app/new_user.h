// What the new users' runs share: a script plug-in's way to its host, and
// the program started as a new user meets it.
#pragma once

#include <QQuickItem>
#include <QSize>
#include <QTest>

#include <memory>
#include <string>

#include "app/core/library.h"
#include "app/core/sources.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "quick_view.h"
#include "tagged_wav.h"

namespace vozo::app::testing {

// The start of a script plug-in whose answers come from `base`: `get(path)`
// fetches one and reads it as JSON; a failed answer throws.
inline std::string fetchingScript(const std::string& base) {
  return "const base = \"" + base + "\";\n"
         "async function get(path) {\n"
         "  const r = await fetch(base + path);\n"
         "  if (!r.ok) throw new Error(\"the server answered \" + r.status);\n"
         "  return r.json();\n"
         "}\n";
}

class NewUserFixture : public AppFixture {
 protected:
  // The program over `o` with a fresh home, started in `language`, its
  // window at `size`; with `sound`, it plays through the sound server when
  // one answers.
  void startAsNewUser(App::options o, const std::string& language, QSize size, bool sound = true) {
    if (language == "zh-CN") write(data / "settings.json", R"({"language":"zh-CN"})");
    if (sound && soundServer()) o.audio = nullptr;
    app = std::make_unique<App>(o);
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(size);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    ASSERT_EQ(std::string(i18n::Language()), language);
  }
  // The header's navigation button labelled `label`, once shown.
  QQuickItem* navButton(const std::string& label) {
    QQuickItem* found = nullptr;
    until([&] {
      QQuickItem* row = item(win->contentItem(), "navButtons");
      for (QQuickItem* b : row ? row->childItems() : QList<QQuickItem*>{}) {
        if (b->property("label").toString().toStdString() == label && b->isVisible()) found = b;
      }
      return found != nullptr;
    });
    return found;
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // The item named `name`, once it is built and shown; null if it never is.
  QQuickItem* wait(const std::string& name) {
    QQuickItem* found = nullptr;
    until([&] { return (found = find(name.c_str())) != nullptr && found->isVisible(); });
    return found;
  }
  // Makes `id` the current source through the header's sources menu.
  void chooseSource(const std::string& id) {
    for (const std::string& name : {std::string("source-menu-trigger"), "choose-" + id}) {
      QQuickItem* at = wait(name);
      ASSERT_NE(at, nullptr) << name;
      QTest::mouseClick(win, Qt::LeftButton, {}, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint());
    }
    ASSERT_TRUE(until([&] { return app->sources()->current() && app->sources()->current()->id == id; }));
  }
};

}  // namespace vozo::app::testing

/*
 * Checks the application's menus as data, as keyboard shortcuts and as rows clicked in the window.
 * The data tests compare labels, roles and accelerators, and run items by their place in a menu
 * through activate(). The window tests send key and mouse events, so they first wait for the
 * window to be exposed. Saved settings and the updater hook are put in place before the app
 * becomes ready, since the language and the updater are taken up at start-up.
 */
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app_fixture.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/core/now_playing.h"
#include "quick_view.h"
#include "app/core/menu.h"
#include "app/core/menus.h"
#include "app/core/tray.h"
#include "app/core/updater.h"
#include "app/core/updates.h"
#include "i18n/i18n.h"

namespace vozo::app::testing {

namespace {

// A separator becomes "-", so one comparison covers the order, the wording and the grouping of a
// whole menu.
std::vector<std::string> labels(const menu& items) {
  std::vector<std::string> out;
  for (const menuItem& m : items) out.push_back(m.Type == "separator" ? "-" : m.Label);
  return out;
}

// The pointer leads into the given menu, so it holds only while that menu is neither changed nor
// destroyed. The first match wins, and null means no item has the label.
const menuItem* find(const menu& items, const std::string& label) {
  for (const menuItem& m : items) {
    if (m.Label == label) return &m;
  }
  return nullptr;
}

// Every item under `root` in the item tree, in order.
void itemsOf(QQuickItem* root, std::vector<QQuickItem*>& out) {
  for (QQuickItem* child : root->childItems()) {
    out.push_back(child);
    itemsOf(child, out);
  }
}

QQuickItem* shownItem(QQuickWindow* win, const std::function<bool(QQuickItem*)>& pred) {
  std::vector<QQuickItem*> all;
  itemsOf(win->contentItem(), all);
  for (QQuickItem* it : all) {
    // isVisible() takes the parents into account, so an item inside a closed popup is passed over
    // even when it would match.
    if (it->isVisible() && pred(it)) return it;
  }
  return nullptr;
}

class fakeUpdater : public updater {
 public:
  void checkForUpdates() override { checks++; }
  int checks = 0;
};

class MenuTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    QGuiApplication::setApplicationDisplayName("Vozo Music");
  }
  void TearDown() override {
    AppFixture::TearDown();
    // The language outlives the app object; left in Chinese, it could break later tests that look
    // up English labels.
    i18n::SetLanguage("en");
  }
  // Runs the item with that label in menu `top` as a click would.
  void click(int top, const std::string& label) {
    const menu& items = app->shell()->menus()->bar()[size_t(top)].Submenu;
    for (size_t i = 0; i < items.size(); i++) {
      if (items[i].Label == label) return app->shell()->menus()->activate(top, int(i));
    }
    // FAIL() returns from this helper only, so the calling test goes on after the failure is
    // recorded.
    FAIL() << "no item " << label;
  }
};

}  // namespace

TEST_F(MenuTest, MenusInChineseKeepTheNameInEnglish) {
  write(data / "settings.json", R"({"language":"zh-CN"})");
  start();
  const menu& bar = app->shell()->menus()->bar();
  std::vector<std::string> tops;
  for (const menuItem& m : bar) tops.push_back(m.Label);
  EXPECT_EQ(tops, (std::vector<std::string>{"Vozo Music", "文件", "编辑", "控制", "窗口"}));
  // No updater on this system, so no "Check for Updates…".
  EXPECT_EQ(labels(bar[0].Submenu), (std::vector<std::string>{"关于 Vozo Music", "-", "设置…", "-", "退出 Vozo Music"}));
  EXPECT_EQ(labels(bar[1].Submenu), (std::vector<std::string>{"新建歌单…"}));
  EXPECT_EQ(labels(bar[2].Submenu), (std::vector<std::string>{"撤销", "重做", "-", "剪切", "复制", "粘贴", "全选"}));
  EXPECT_EQ(labels(bar[3].Submenu), (std::vector<std::string>{"播放/暂停", "下一首", "上一首", "-", "喜欢/取消喜欢", "-",
                                                              "随机播放", "切换循环模式", "-", "正在播放"}));
  // The application's name has no translation and stays as it is.
  EXPECT_EQ(labels(bar[4].Submenu),
            (std::vector<std::string>{"最小化", "缩放", "关闭", "-", "Vozo Music", "前置全部窗口"}));
  EXPECT_EQ(labels(app->shell()->tray().items()), (std::vector<std::string>{"打开 Vozo Music", "-", "播放/暂停", "下一首", "上一首",
                                                               "喜欢/取消喜欢", "-", "设置…", "-", "退出 Vozo Music"}));

  // Roles and accelerators are the same in every language.
  struct {
    int top;
    std::string label, role, accelerator;
  } const cases[] = {
      {0, "关于 Vozo Music", "about", ""},  {0, "设置…", "", "CmdOrCtrl+,"},
      {0, "退出 Vozo Music", "quit", ""},   {1, "新建歌单…", "", "CmdOrCtrl+N"},
      {2, "全选", "selectAll", ""},         {3, "下一首", "", "CmdOrCtrl+Right"},
      {3, "上一首", "", "CmdOrCtrl+Left"},  {3, "喜欢/取消喜欢", "", "CmdOrCtrl+D"},
      {3, "正在播放", "", "CmdOrCtrl+L"},   {4, "Vozo Music", "", "CmdOrCtrl+0"},
      {4, "前置全部窗口", "front", ""},
  };
  for (const auto& c : cases) {
    const menuItem* m = find(bar[size_t(c.top)].Submenu, c.label);
    ASSERT_NE(m, nullptr) << c.label;
    EXPECT_EQ(m->Role, c.role) << c.label;
    EXPECT_EQ(m->Accelerator, c.accelerator) << c.label;
    // Items with an action of their own run it; role items leave it to the desktop.
    EXPECT_EQ(bool(m->Click), c.role.empty()) << c.label;
  }
  // The title bar shows the same menus.
  const QVariantList shown = app->shell()->menus()->items();
  ASSERT_EQ(shown.size(), 5);
  EXPECT_EQ(shown[1].toMap()["label"].toString(), QString("文件"));
  EXPECT_EQ(shown[1].toMap()["items"].toList()[0].toMap()["shortcut"].toString(), QString("Ctrl+N"));
}

TEST(Accelerators, CmdOrCtrlIsControl) {
  struct {
    std::string accelerator;
    QKeySequence keys;
  } const cases[] = {
      {"CmdOrCtrl+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
      {"CmdOrCtrl+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"CmdOrCtrl+Right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
      {"CmdOrCtrl+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
      {"", QKeySequence()},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOf(c.accelerator), c.keys) << c.accelerator;
}

TEST_F(MenuTest, NowPlayingWithNoTrackShowsTheWindowButStaysClosed) {
  start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  // Hidden first, so that being visible afterwards has to come from the click.
  app->win()->hide();
  click(3, "Now Playing");
  EXPECT_TRUE(app->win()->isVisible());
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  // Open, it closes.
  app->nowPlaying()->setOpen(true);
  click(3, "Now Playing");
  EXPECT_FALSE(app->nowPlaying()->isOpen());
}

TEST_F(MenuTest, AnAcceleratorRunsItsItem) {
  start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  // Qt matches a window's shortcuts only while that window is active, so being exposed isn't
  // enough for the key press to work.
  ASSERT_TRUE(activate(app->win()));
  SettingsWindow* settings = app->settingsWindow();
  QTest::keyClick(app->win(), Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_NE(settings->window(), nullptr);
  settings->close();
  // Waits for the old window to be gone; otherwise the last check could pass on it without the
  // second key press doing anything.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings->window() == nullptr; }));
  // Rebuilding the menus (a language change) leaves one shortcut per item.
  app->shell()->menus()->rebuild();
  ASSERT_TRUE(activate(app->win()));
  QTest::keyClick(app->win(), Qt::Key_Comma, Qt::ControlModifier);
  // Qt treats two enabled shortcuts on the same keys as ambiguous and doesn't run either as usual,
  // so one left over from before the rebuild would keep the settings window from opening.
  EXPECT_NE(settings->window(), nullptr);
}

TEST_F(MenuTest, TheTitleBarOpensAMenuAndRunsItsItem) {
  start();
  QQuickWindow* win = app->win();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QQuickItem* title = shownItem(win, [](QQuickItem* it) { return it->objectName() == "menuTitle3"; });
  ASSERT_NE(title, nullptr);
  auto nowPlayingRow = [&] {
    return shownItem(win, [](QQuickItem* it) { return it->property("text").toString() == "Now Playing"; });
  };
  // The rows the title's menu holds, shown or not (the popup belongs to the
  // title's delegate, the area's parent).
  auto rowsMade = [&] {
    // Looks for the popup below the title's parent and counts the children of its column. The
    // Repeater is itself a child item there and is left out, so a menu not yet opened counts 0,
    // while -1 means no popup with a content item was found.
    for (QObject* o : title->parentItem()->findChildren<QObject*>()) {
      auto* column = o->inherits("QQuickPopup") ? o->property("contentItem").value<QQuickItem*>() : nullptr;
      if (!column) continue;
      const QList<QQuickItem*> kids = column->childItems();
      return std::count_if(kids.begin(), kids.end(), [](QQuickItem* k) { return !k->inherits("QQuickRepeater"); });
    }
    return qsizetype(-1);
  };
  EXPECT_EQ(rowsMade(), 0) << "a menu's rows wait for it to open";
  QTest::mouseClick(win, Qt::LeftButton, {}, title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
  QTest::qWait(200);
  const fs::path dir = fs::path(VOZO_SHOTS_DIR) / "main";
  fs::create_directories(dir);
  win->grabWindow().save(QString::fromStdString((dir / "menu.png").string()));
  // "Now Playing", the last item, with nothing playing shows the window and
  // leaves the view closed; the menu closes.
  QQuickItem* nowPlaying = nowPlayingRow();
  ASSERT_NE(nowPlaying, nullptr);
  EXPECT_GT(rowsMade(), 0);
  // Opened by hand so that the click has something to close; with the view closed from the start,
  // the check below would pass even if the row did nothing.
  app->nowPlaying()->setOpen(true);
  QTest::mouseClick(win, Qt::LeftButton, {},
                    nowPlaying->mapToScene(QPointF(nowPlaying->width() / 2, nowPlaying->height() / 2)).toPoint());
  EXPECT_FALSE(app->nowPlaying()->isOpen());
}

TEST_F(MenuTest, UpdatesShowOnlyWithAnUpdater) {
  auto fake = std::make_shared<fakeUpdater>();
  std::vector<std::string> asked;
  write(data / "settings.json", R"({"language":"zh-CN"})");
  app = std::make_unique<App>(options());
  // Has to be set before ready(), which leads to the call. The saved zh-CN arrives here as
  // zh-Hans.
  app->shell()->updates()->setRegisterUpdater([&](const std::string& language) -> Result<std::shared_ptr<updater>> {
    asked.push_back(language);
    return std::shared_ptr<updater>(fake);
  });
  app->ready();
  EXPECT_EQ(asked, (std::vector<std::string>{"zh-Hans"}));
  EXPECT_TRUE(app->shell()->updates()->available());
  // The item comes right after the "about" item, at index 1, where the menu without an updater has
  // a separator.
  EXPECT_EQ(labels(app->shell()->menus()->bar()[0].Submenu)[1], "检查更新…");
  EXPECT_EQ(app->shell()->tray().items().size(), 11u);
  click(0, "检查更新…");
  EXPECT_EQ(fake->checks, 1);
  int changes = 0;
  const ScopedConnection counted(QObject::connect(app->shell()->updates(), &Updates::changed, [&] { changes++; }));
  fake->onChange();
  EXPECT_EQ(changes, 1);
  // Installed once for the run.
  app->shell()->updates()->use("en");
  // A second use(), even with another language, must not ask for an updater again, so the list
  // still holds only the call from start-up.
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(MenuTest, AFailedUpdaterLeavesTheProgramRunningWithoutUpdates) {
  // Capturing starts before the app is made, so the message from the failed registration during
  // ready() is caught.
  captureLog();
  std::vector<std::string> asked;
  app = std::make_unique<App>(options());
  app->shell()->updates()->setRegisterUpdater([&](const std::string& language) -> Result<std::shared_ptr<updater>> {
    asked.push_back(language);
    return Error::New("no feed");
  });
  app->ready();
  EXPECT_EQ(asked, (std::vector<std::string>{"en"}));
  EXPECT_FALSE(app->shell()->updates()->available());
  EXPECT_NE(app->win(), nullptr);
  EXPECT_NE(log().find("updater: no feed"), std::string::npos) << log();
  // Ten is the tray without an update item, the same number as in the Chinese tray listed above; a
  // working updater makes it eleven.
  EXPECT_EQ(app->shell()->tray().items().size(), 10u);
}

}  // namespace vozo::app::testing

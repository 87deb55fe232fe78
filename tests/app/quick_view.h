// A window showing a small QML scene over the Vozo module, for the kit's
// tests to drive with the mouse and to look at.
#pragma once

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vozo::app::testing {

// `context` names objects the scene reads (a test's own artwork cache).
inline std::unique_ptr<QQuickView> showQml(const QByteArray& body, QSize size = {480, 320},
                                           const QVariantMap& context = {}) {
  auto view = std::make_unique<QQuickView>();
  for (auto it = context.begin(); it != context.end(); ++it) view->rootContext()->setContextProperty(it.key(), it.value());
  QByteArray text = "import QtQuick\nimport QtQuick.Controls\nimport Vozo\nimport Vozo.Kit\n" + body;
  view->setContent(QUrl(), nullptr, nullptr);
  auto* component = new QQmlComponent(view->engine(), view.get());
  component->setData(text, QUrl("file:///test.qml"));
  EXPECT_TRUE(component->isReady()) << component->errorString().toStdString();
  QObject* root = component->create();
  EXPECT_NE(root, nullptr) << component->errorString().toStdString();
  if (root == nullptr) return view;
  view->setContent(QUrl(), component, root);
  view->resize(size);
  view->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  return view;
}

// The item of that name under root, searched through the item tree (which
// holds what repeaters and controls make) as well as the object tree.
template <class T = QQuickItem>
T* item(QObject* root, const char* name) {
  if (root == nullptr) return nullptr;
  if (T* found = root->findChild<T*>(name)) return found;
  if (auto* quick = qobject_cast<QQuickItem*>(root)) {
    for (QQuickItem* c : quick->childItems()) {
      if (c->objectName() == name) {
        if (T* t = qobject_cast<T*>(c)) return t;
      }
      if (T* found = item<T>(c, name)) return found;
    }
  }
  return nullptr;
}

// Every item of that name under root, through the item tree: a view that
// reuses its delegates holds many.
inline std::vector<QQuickItem*> items(QQuickItem* root, const char* name) {
  std::vector<QQuickItem*> out;
  if (root == nullptr) return out;
  if (root->objectName() == QLatin1String(name)) out.push_back(root);
  for (QQuickItem* c : root->childItems())
    for (QQuickItem* t : items(c, name)) out.push_back(t);
  return out;
}

// A connection that ends with its scope. A lambda that captures a test's
// locals by reference must not outlive them: the record's objects live on
// into the fixture's teardown, and a signal sent then (a last frame swapped,
// a setting saved) would write into a stack frame that is gone.
class ScopedConnection {
 public:
  explicit ScopedConnection(QMetaObject::Connection c) : c_(std::move(c)) {}
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { QObject::disconnect(c_); }

 private:
  QMetaObject::Connection c_;
};

// Gives `win` the keyboard focus. The test programs share one X display
// with no window manager, so another program's new window may take the
// focus meanwhile: ask again until this one holds it.
inline bool activate(QWindow* win) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    win->requestActivate();
    if (QTest::qWaitForWindowActive(win, 1000)) return true;
  }
  return false;
}

// build/shots, where the views' pictures go.
std::filesystem::path shotsDir();

// Saves a picture of the window as build/shots/<area>/<name>.png.
inline void shoot(QQuickWindow* win, const std::string& area, const std::string& name) {
  const std::filesystem::path dir = shotsDir() / area;
  std::filesystem::create_directories(dir);
  win->grabWindow().save(QString::fromStdString((dir / (name + ".png")).string()));
}

template <class T = QQuickItem>
T* child(QQuickView& view, const char* name) {
  return item<T>(view.rootObject(), name);
}

// Where a flickable's content ends, as a contentY.
inline double listEnd(QQuickItem* list) {
  return list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
         list->property("bottomMargin").toDouble() - list->height();
}

// Scrolls a list to its end until the end stays put and `settled` holds: a
// list's length is an estimate until its last rows are built.
inline bool scrollToEnd(QQuickItem* list, const std::function<bool()>& settled) {
  return QTest::qWaitFor(
      [&] {
        list->setProperty("contentY", listEnd(list));
        QTest::qWait(20);
        return std::abs(list->property("contentY").toDouble() - listEnd(list)) < 0.5 && settled();
      },
      30000);
}

}  // namespace vozo::app::testing

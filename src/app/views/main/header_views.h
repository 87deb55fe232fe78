// What the floating header reads of the application record, kept current
// from its revisions: whether the home header shows, the current source's
// navigation buttons and subtitle, and the header's actions. UI thread only.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "app/views/main/nav_items.h"

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

// Whether the route's page opens with a coloured collection backdrop
// (playlist, album, show, liked songs).
bool isCollectionRoute(const route& r);

class HeaderViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The shown page is home; told only when that answer flips.
  Q_PROPERTY(bool home READ home NOTIFY homeChanged)
  // The current source's buttons: maps of icon, label, page and id.
  Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
  Q_PROPERTY(bool canSearch READ canSearch NOTIFY canSearchChanged)
  Q_PROPERTY(bool collection READ collection NOTIFY collectionChanged)
  // Whether each button shows as active: its page is shown (a browse page
  // with its own id) and the now-playing view is not.
  Q_PROPERTY(QVariantList actives READ actives NOTIFY activesChanged)
  // The header's own labels in the current language, by name ("search",
  // "plugins", "settings", "close").
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

 public:
  explicit HeaderViews(App& app);

  // The one for the application record, made with it on first use.
  static HeaderViews* of(App& app);
  static HeaderViews* create(QQmlEngine*, QJSEngine*);

  bool home() const { return home_; }
  QVariantList items() const;
  QString subtitle() const { return subtitle_; }
  bool canSearch() const { return canSearch_; }
  bool collection() const { return collection_; }

  QVariantList actives() const;
  QVariantMap texts() const;
  Q_INVOKABLE void openItem(int index);
  Q_INVOKABLE void openSearch();
  Q_INVOKABLE void openPlugins();
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void close();
  Q_INVOKABLE QString builtinTitle(const QString& key) const;

 Q_SIGNALS:
  void homeChanged();
  void itemsChanged();
  void subtitleChanged();
  void canSearchChanged();
  void collectionChanged();
  void activesChanged();
  void textsChanged();

 private:
  void routeMoved();
  void sourceMoved();
  void rebuildItems();
  void retitle();

  App& app_;
  bool home_ = true;
  bool collection_ = false;
  bool canSearch_ = false;
  std::vector<navItem> items_;
  QString subtitle_;
  QMetaObject::Connection homeFeed_;
};

}  // namespace vozo::app

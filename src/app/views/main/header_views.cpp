/*
 * Keeps the floating header's state in step with the router, the sources, the settings and the
 * now-playing view, and passes the header's clicks on to them. Signals from those objects lead to
 * a few private methods that recompute cached values. Home, collection, search and subtitle are
 * signalled only when their value differs, while the buttons and their active flags are signalled
 * without a comparison. The two lists match by index, so a rebuild of the buttons signals both.
 */
#include "app/views/main/header_views.h"

#include <QQmlEngine>
#include <QVariantMap>

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/settings_window.h"
#include "app/core/now_playing.h"
#include "app/core/search.h"
#include "i18n/i18n.h"
#include "app/views/main/source_names.h"

namespace vozo::app {

bool isCollectionRoute(const route& r) { return r.page == Page::Playlist || r.page == Page::Album || r.page == Page::Show || r.page == Page::Liked; }

HeaderViews::HeaderViews(App& app) : app_(app) {
  connect(&app.router(), &Router::routeChanged, this, &HeaderViews::routeMoved);
  connect(app.sources(), &Sources::librarySwitched, this, &HeaderViews::sourceMoved);
  connect(app.sources(), &Sources::librariesChanged, this, [this] {
    rebuildItems();
    retitle();
  });
  // Button labels, the subtitle and the header's own texts may all depend on the language, so a
  // settings change refreshes the three together.
  connect(&app, &App::settingsChanged, this, [this] {
    rebuildItems();
    retitle();
    Q_EMIT textsChanged();
  });
  connect(app.nowPlaying(), &NowPlaying::openChanged, this, &HeaderViews::activesChanged);
  connect(app.sources(), &Sources::localMusicChanged, this, &HeaderViews::retitle);
  // Seeds both flags without a signal, so the first route change is compared with the page really
  // shown and not with the member defaults.
  home_ = app.router().shown().page == Page::Home;
  collection_ = isCollectionRoute(app.router().shown());
  sourceMoved();
}

HeaderViews* HeaderViews::of(App& app) {
  // A child of the record, so it ends with it.
  auto* found = app.findChild<HeaderViews*>(QString(), Qt::FindDirectChildrenOnly);
  if (found) return found;
  auto* made = new HeaderViews(app);
  made->setParent(&app);
  return made;
}

HeaderViews* HeaderViews::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  HeaderViews* v = of(*a);
  // The QML engine would otherwise own the singleton it gets here and delete it, though it belongs
  // to the application record.
  QQmlEngine::setObjectOwnership(v, QQmlEngine::CppOwnership);
  return v;
}

void HeaderViews::routeMoved() {
  const bool home = app_.router().shown().page == Page::Home;
  if (home != home_) {
    home_ = home;
    Q_EMIT homeChanged();
  }
  const bool collection = isCollectionRoute(app_.router().shown());
  if (collection != collection_) {
    collection_ = collection;
    Q_EMIT collectionChanged();
  }
  // Sent on each route change, even when the page stays the same: going from one browse page to
  // another changes only the id, yet moves the active button.
  Q_EMIT activesChanged();
}

void HeaderViews::sourceMoved() {
  // Drops the previous library's feed first, or its updates would go on rebuilding the buttons. On
  // the first call the handle is empty and this does nothing.
  disconnect(homeFeed_);
  // The Radio button follows the current source's home feed.
  if (Library* lib = app_.sources()->current()) homeFeed_ = connect(lib, &Library::homeRevChanged, this, &HeaderViews::rebuildItems);
  rebuildItems();
  retitle();
}

void HeaderViews::rebuildItems() {
  items_ = navItemsOf(app_.sources()->current());
  Q_EMIT itemsChanged();
  Q_EMIT activesChanged();
  Library* lib = app_.sources()->current();
  const bool search = lib && lib->can("search");
  if (search != canSearch_) {
    canSearch_ = search;
    Q_EMIT canSearchChanged();
  }
}

void HeaderViews::retitle() {
  QString text = QString::fromStdString(headerSourceSubtitle(app_.sources()->current(), app_.sources()->local().get()));
  if (text == subtitle_) return;
  subtitle_ = text;
  Q_EMIT subtitleChanged();
}

QVariantList HeaderViews::items() const {
  QVariantList out;
  for (const navItem& item : items_) {
    out.push_back(QVariantMap{{"icon", QString::fromStdString(item.icon)},
                              {"label", QString::fromStdString(item.label)},
                              {"page", QVariant::fromValue(item.to.page)},
                              {"id", QString::fromStdString(item.to.id)}});
  }
  return out;
}

QVariantList HeaderViews::actives() const {
  QVariantList out;
  // One flag per button in the order of items(), worked out on each read from the route shown at
  // that moment.
  for (const navItem& item : items_) out.push_back(navActive(item, app_.router().shown(), app_.nowPlaying()->isOpen()));
  return out;
}

QVariantMap HeaderViews::texts() const {
  return {{"search", QString::fromStdString(i18n::T("Search"))},
          {"plugins", QString::fromStdString(i18n::T("Plugins"))},
          {"settings", QString::fromStdString(i18n::T("Settings"))},
          {"close", QString::fromStdString(i18n::T("Close"))}};
}

void HeaderViews::openItem(int index) {
  // The index comes from QML and may be out of range for the current list, which a source switch
  // can shorten; such a click is ignored.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  app_.router().open(items_[static_cast<size_t>(index)].to);
}

void HeaderViews::openSearch() { app_.search()->openSpotlight(); }

void HeaderViews::openPlugins() {
  route r;
  r.page = Page::Plugins;
  app_.router().open(r);
}

void HeaderViews::openSettings() { app_.settingsWindow()->open(); }

void HeaderViews::close() { app_.router().detailClose(); }

QString HeaderViews::builtinTitle(const QString& key) const {
  // The namespace is spelled out because the member of the same name hides the free function.
  return QString::fromStdString(app::builtinTitle(app_.sources()->current(), key.toStdString()));
}

}  // namespace vozo::app

#include "moc_header_views.cpp"

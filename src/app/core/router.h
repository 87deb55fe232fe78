// The router: the one place the window shows, the places before it and the
// places left by going back, the page scroll kept across rebuilds, and the
// registry of what each page and layer is built from. Owned by the App and
// reached from QML as `App.router`. UI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/core/library.h"
#include "app/core/page.h"

namespace vozo::app {

class App;

class Router : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The App owns the router")
  Q_PROPERTY(vozo::app::pages::Page page READ page NOTIFY routeChanged)
  // The page's scroll offset, kept while the main box is rebuilt.
  Q_PROPERTY(double pageScroll READ pageScroll WRITE setPageScroll NOTIFY pageScrollChanged)

 public:
  explicit Router(App& app);

  // Goes to r, remembering the route shown; closes now playing and peek.
  void open(route r);
  // Shows the main window on the plug-ins page: where a source's problem
  // or a finished install sends the user.
  void openPlugins();
  // Shows r without touching the history (the source defaults to the shown
  // one's; an unknown source falls back to the current library's home).
  void show(route r);
  // Starts what the page of r needs loaded.
  void load(const route& r);
  Q_INVOKABLE void back();
  Q_INVOKABLE void goForward();
  // A detail page's back button: back, else home.
  void detailBack();
  // A detail page's close button: the nearest category page in the history,
  // else home.
  void detailClose();
  // The first route, shown before any view is built.
  void start(const route& r) { setRoute(r); }
  // Rewrites the shown route in place (no history), keeping its scroll:
  // leaving a source while its plug-in page shows.
  void retarget(const route& r);
  // Drops every route of the history and forward lists that `gone` picks.
  void forgetRoutes(const std::function<bool(const route&)>& gone);
  // Leaves the shown route without a history entry for it: for the last
  // route of the history, taken off it, else for lib's home.
  void leave(Library* lib);
  // Whether r is a category page of lib: home, or one its navigation opens.
  bool isCategoryRoute(Library* lib, const route& r) const;
  // The category test beyond home, given by the view that draws the
  // navigation.
  void setCategories(std::function<bool(Library*, const route&)> test) { categories_ = std::move(test); }

  const route& shown() const { return route_; }
  Page page() const { return route_.page; }
  const std::vector<route>& history() const { return history_; }
  const std::vector<route>& forwardList() const { return forward_; }

  // Whether the page scroll jumps to the top for the route now shown: only
  // for a route other than the one it last jumped for.
  Q_INVOKABLE bool takeScrollReset();
  // The route the scroll last jumped for.
  const std::optional<route>& scrolled() const { return scrolled_; }
  double pageScroll() const { return pageScroll_; }
  void setPageScroll(double y);

  // What a page kind is built from, as each view registers its own; an
  // empty address builds nothing.
  Q_INVOKABLE void registerPage(vozo::app::pages::Page kind, const QUrl& page) { pages_[kind] = page; }
  Q_INVOKABLE QUrl pageOf(vozo::app::pages::Page kind) const;
  // The same for the window's layers and dialogs ("playerBar", "peek",
  // "nowPlaying", "search", "signIn", "pluginDetail", "install", "naming",
  // "deleting", "accountButton"), each filled by its own view.
  Q_INVOKABLE void registerLayer(const QString& name, const QUrl& layer) { layers_[name] = layer; }
  Q_INVOKABLE QUrl layerOf(const QString& name) const { return layers_.value(name); }

 Q_SIGNALS:
  void routeChanged();
  void pageScrollChanged();

 private:
  void setRoute(const route& r);

  App& app_;
  route route_;
  std::vector<route> history_;
  std::vector<route> forward_;
  std::optional<route> scrolled_;
  double pageScroll_ = 0;
  std::map<Page, QUrl> pages_;
  QMap<QString, QUrl> layers_;
  std::function<bool(Library*, const route&)> categories_;
};

}  // namespace vozo::app

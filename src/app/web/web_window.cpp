/*
 * Shows a page in a web view of its own over an in-memory profile, and returns an object that owns
 * both. The caller's hooks are connected before the page loads, so cookies of the first response
 * are reported too. Closing the view runs the closed hook but leaves the object alive until its
 * owner deletes it.
 */
#include "app/web/web_window.h"

#include <QCloseEvent>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <unistd.h>

#include <memory>

namespace vozo::app {
namespace {

class view : public QWebEngineView {
 public:
  explicit view(std::function<void()> closed) : closed_(std::move(closed)) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The base class answers first, so a close that the event handling refuses is not reported.
    QWebEngineView::closeEvent(e);
    if (e->isAccepted() && closed_) closed_();
  }

 private:
  std::function<void()> closed_;
};

class window final : public webWindow {
 public:
  explicit window(const webWindowRequest& r) {
    // No storage name: cookies and storage live in memory and go with it.
    profile_ = std::make_unique<QWebEngineProfile>();
    if (!r.userAgent.isEmpty()) profile_->setHttpUserAgent(r.userAgent);
    QWebEngineCookieStore* store = profile_->cookieStore();
    if (r.hooks.cookieAdded) QObject::connect(store, &QWebEngineCookieStore::cookieAdded, r.hooks.cookieAdded);
    if (r.hooks.cookieRemoved) QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, r.hooks.cookieRemoved);
    view_ = std::make_unique<view>(r.hooks.closed);
    // As a child of the view the page is destroyed with it, before the profile it uses.
    auto* page = new QWebEnginePage(profile_.get(), view_.get());
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, view_.get(), [v = view_.get()] { v->close(); });
    view_->setPage(page);
    view_->setWindowTitle(r.title);
    view_->resize(480, 680);
    view_->setMinimumSize(360, 480);
    // Forces the native window into being; before that windowHandle() is null and the parent could
    // not be set.
    view_->winId();
    if (r.parent && view_->windowHandle()) view_->windowHandle()->setTransientParent(r.parent);
    view_->load(r.page);
    view_->show();
  }
  // The view goes before the session it browses with.
  ~window() override {
    view_.reset();
    profile_.reset();
  }
  void close() override {
    if (view_) view_->close();
  }

 private:
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<view> view_;
};

}  // namespace
}  // namespace vozo::app

extern "C" __attribute__((visibility("default"))) vozo::app::webWindow* vozo_open_web_window(
    const vozo::app::webWindowRequest& request) {
  return new vozo::app::window(request);
}

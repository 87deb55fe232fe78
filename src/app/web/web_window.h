// The web window: a page in a window of its own with a private, in-memory
// browsing session. It lives in a module of its own, loaded on first use,
// because the web engine is large and most runs never sign in anywhere.
#pragma once

#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <functional>

class QWindow;

namespace vozo::app {

struct webWindowHooks {
  std::function<void(const QNetworkCookie&)> cookieAdded;
  std::function<void(const QNetworkCookie&)> cookieRemoved;
  // The window went, by the user or by the page.
  std::function<void()> closed;
};

struct webWindowRequest {
  QUrl page;
  QString userAgent;  // empty: the engine's own
  QString title;
  QWindow* parent = nullptr;
  webWindowHooks hooks;
};

class webWindow {
 public:
  virtual ~webWindow() = default;
  // Closes the window as the user would; `closed` follows.
  virtual void close() = 0;
};

// The module's one entry point: shows the window. Called on the UI thread of
// a QApplication.
using openWebWindowFn = webWindow* (*)(const webWindowRequest& request);
inline constexpr const char* kOpenWebWindowSymbol = "vozo_open_web_window";

}  // namespace vozo::app

// The web sign-in window: a plug-in's sign-in page in a window of its own,
// with a private browsing session whose cookies are watched until the ones
// the plug-in named are there.
#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "music/result.h"

class QWindow;

namespace vozo::plugin {
struct WebSignIn;
}

namespace vozo::app {

struct cookie {
  std::string name;
  std::string value;
};

// The Cookie header made of every cookie with a value, in order, and whether
// every required name is among them.
std::pair<std::string, bool> cookieHeader(const std::vector<cookie>& cookies, const std::vector<std::string>& names);

// Whether the browser would send the cookie to the address (its domain,
// path and secure flag).
bool cookieFor(const QNetworkCookie& c, const QUrl& address);

// What a sign-in window and the task waiting on it share. The window sets
// it on the UI thread; the task reads it.
struct signInState {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<QNetworkCookie> cookies;  // the session's, in the order set
  bool closed = false;
};

class webWindow;

// One open sign-in window with its session. Lives on the UI thread.
class signInPage : public QObject {
 public:
  signInPage(std::unique_ptr<webWindow> window);
  ~signInPage() override;
  void close();

 private:
  std::unique_ptr<webWindow> window_;
};

// Web sign-in: the plug-ins' sign-in windows, one per plug-in, and the wait
// for their cookies. Owned by the shell.
class SignIn : public QObject {
 public:
  // Runs a function on the UI thread and waits for it (App::runOnMain).
  using onMainFn = std::function<void(const std::function<void()>&)>;

  // onMain reaches the UI thread; mainWindow is the parent of a sign-in
  // window when no other is given.
  SignIn(onMainFn onMain, std::function<QWindow*()> mainWindow, QObject* parent);

  // Shows the plug-in's sign-in page and blocks until the cookies named in
  // `Until` are set, the window closes or the time limit passes; returns
  // the Cookie header. Never on the UI thread.
  Result<std::string> signIn(const plugin::WebSignIn& request);
  // Closes the plug-in's sign-in window, if one is open. UI thread.
  void close(const std::string& pluginId);
  // Closes every open sign-in window. UI thread.
  void closeAll();
  // Open sign-in windows by plug-in id. UI thread.
  std::vector<std::string> pages() const;

  // The window the sign-in dialog was opened from; the sign-in window's
  // parent, else the main window.
  void setOver(QWindow* window) { over_.store(window); }
  // How long a sign-in may take; shorter in tests.
  void setLimit(std::chrono::milliseconds limit) { limit_ = limit; }

 private:
  std::atomic<QWindow*> over_{nullptr};
  std::chrono::milliseconds limit_{std::chrono::minutes(5)};
  onMainFn onMain_;
  std::function<QWindow*()> mainWindow_;
  std::map<std::string, QPointer<QObject>> pages_;
};

}  // namespace vozo::app

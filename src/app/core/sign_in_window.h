// The web sign-in window: a plug-in's sign-in page in a window of its own,
// with a private browsing session whose cookies are watched until the ones
// the plug-in named are there.
#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>


namespace vozo::plugin {
struct WebSignIn;
}

namespace vozo::app {

class App;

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

}  // namespace vozo::app

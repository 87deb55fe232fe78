/*
 * Signs in on a web page and returns the cookies it set as one header string. signIn hops to the
 * UI thread to open the window, whose hooks keep a shared signInState up to date under its mutex,
 * while the calling thread waits and looks at that state at intervals. cookieFor picks the cookies
 * meant for the requested address and cookieHeader tells whether the awaited ones are all there.
 * The wait ends on success, a closed window or the time limit, and a second hop then removes the
 * page. As signIn blocks, it must be called off the UI thread, which has to keep serving the
 * window.
 */
#include "app/core/sign_in_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "i18n/i18n.h"
#include "music/log.h"
#include "plugin/sign_in.h"
#include "app/web/web_window.h"

// Qt's own setter of the context QOpenGLContext::globalShareContext()
// returns; exported by QtGui, declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

// The longest pause between two looks at the cookies. The cookie hooks wake nobody, so a new
// cookie may go unnoticed for this long; closing the window wakes the waiter at once.
constexpr auto kPoll = 400ms;

// Chromium's sandbox refuses to start as root; there it has to go.
void prepareWebEngine() {
  // The engine takes the variable from the environment when it starts, so signIn calls this before
  // it opens the window.
  static std::once_flag once;
  std::call_once(once, [] {
    if (::geteuid() != 0) return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    log::Printf("sign-in window: %s", "running as root, so the web engine's sandbox is off");
  });
}

// The web engine draws through contexts that share with one the whole
// application knows. Made before the application object, that context would
// load the GL driver (and its compiler, tens of megabytes) into every start,
// even under the software renderer; made here, only runs that show a web
// page pay for it. Windows made earlier keep their own contexts, which the
// web window does not need. UI thread.
void shareGLContexts() {
  // A context that is already shared is kept, so a second call does nothing.
  if (QOpenGLContext::globalShareContext()) return;
  // The application object owns the context, which therefore outlives every single sign-in.
  auto* shared = new QOpenGLContext(QCoreApplication::instance());
  shared->setFormat(QSurfaceFormat::defaultFormat());
  if (!shared->create()) {
    delete shared;
    log::Printf("sign-in window: %s", "no OpenGL context to share; the web page draws without one");
    return;
  }
  qt_gl_set_global_share_context(shared);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The web window's module, loaded once, on the first sign-in. It lies beside
// the program, in the build folder of a test or benchmark, or in the
// program's library folder once installed.
Result<openWebWindowFn> webWindowOpener() {
  // The outcome is kept for the whole run, a failure included: later calls return the same error
  // without searching again.
  static std::once_flag once;
  static openWebWindowFn open = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    shareGLContexts();
    const QString name = QStringLiteral("vozo-web.so");
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList places = {appDir, QStringLiteral(VOZO_WEB_MODULE_DIR), appDir + QStringLiteral("/../lib/vozo-music")};
    for (const QString& dir : places) {
      const QString path = QDir(dir).filePath(name);
      if (!QFile::exists(path)) continue;
      // Destroying a QLibrary does not unload the library, so the resolved function stays valid
      // after `lib` is gone.
      QLibrary lib(path);
      open = reinterpret_cast<openWebWindowFn>(lib.resolve(kOpenWebWindowSymbol));
      if (open) return;
      // The first file found decides. If it does not load, its own error is reported and the
      // remaining places are not tried.
      failure = lib.errorString().toStdString();
      return;
    }
    failure = name.toStdString() + " was not found beside the program";
  });
  if (!open) return Error::New("the web window is missing: " + failure);
  return open;
}

}  // namespace

// The flag tells whether every name is present. Cookies a=1 and b with no value, asked for a and
// b, give "a=1" and false. With no names the answer is complete at once.
std::pair<std::string, bool> cookieHeader(const std::vector<cookie>& cookies, const std::vector<std::string>& names) {
  std::string header;
  std::vector<std::string> present;
  for (const cookie& c : cookies) {
    // An empty value counts as missing, so a site that blanks a cookie does not end the wait.
    if (c.value.empty()) continue;
    present.push_back(c.name);
    if (!header.empty()) header += "; ";
    header += c.name + "=" + c.value;
  }
  for (const std::string& n : names) {
    if (std::find(present.begin(), present.end(), n) == present.end()) return {header, false};
  }
  return {header, true};
}

// Follows the matching rules browsers use for domain, path and the secure flag, ignoring case in
// the host.
bool cookieFor(const QNetworkCookie& c, const QUrl& address) {
  const QString host = address.host().toLower();
  const QString domain = c.domain().toLower();
  if (domain.startsWith('.')) {
    if (host != domain.mid(1) && !host.endsWith(domain)) return false;
  } else if (!domain.isEmpty() && host != domain) {
    return false;
  }
  const QString path = address.path().isEmpty() ? QStringLiteral("/") : address.path();
  const QString want = c.path().isEmpty() ? QStringLiteral("/") : c.path();
  if (!path.startsWith(want)) return false;
  // A prefix must end at a path boundary: "/app" covers "/app/x" but not "/apple", where an "l"
  // follows the prefix.
  if (path.size() > want.size() && !want.endsWith('/') && path[want.size()] != '/') return false;
  return !c.isSecure() || address.scheme().toLower() == "https";
}

signInPage::signInPage(std::unique_ptr<webWindow> window) : window_(std::move(window)) {}

signInPage::~signInPage() = default;

void signInPage::close() {
  if (window_) window_->close();
}

SignIn::SignIn(onMainFn onMain, std::function<QWindow*()> mainWindow, QObject* parent)
    : QObject(parent), onMain_(std::move(onMain)), mainWindow_(std::move(mainWindow)) {}

Result<std::string> SignIn::signIn(const plugin::WebSignIn& request) {
  // Strict parsing rejects a malformed address instead of mending it, and the test below lets only
  // web schemes with a host through.
  const QUrl page(QString::fromStdString(request.URL), QUrl::StrictMode);
  const QString scheme = page.scheme().toLower();
  if (!page.isValid() || page.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    return Error::New("not a web address to sign in on: " + request.URL);
  }
  const QUrl cookiesOf(QString::fromStdString(request.CookiesOf));

  // Each hook holds a share of the state, so a hook that runs after signIn has returned still
  // finds it alive.
  auto state = std::make_shared<signInState>();
  Error failed;
  QPointer<signInPage> shown;
  onMain_([&] {
    // Without a QApplication the sign-in ends in an error before the web module is even looked
    // for.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      failed = Error::New(i18n::T("This computer can't show the page to sign in on"));
      return;
    }
    Result<openWebWindowFn> open = webWindowOpener();
    if (!open) {
      // The exact reason goes to the log; the user gets a general message in their language.
      log::Printf("sign-in window: %v", open.error());
      failed = Error::New(i18n::T("This computer can't show the page to sign in on"));
      return;
    }
    prepareWebEngine();
    webWindowRequest r;
    r.page = page;
    r.userAgent = QString::fromStdString(request.UserAgent);
    // The address comes from a plug-in: the host beside the title tells the
    // user whose page takes their password.
    r.title = QString::fromStdString(i18n::Tf("Sign in to %s", request.Name)) + QStringLiteral(" — ") + page.host();
    // A window set in over_ takes precedence over the main window as the parent.
    r.parent = over_.load();
    if (!r.parent) r.parent = mainWindow_();
    r.hooks.cookieAdded = [s = state](const QNetworkCookie& c) {
      std::lock_guard lock(s->mu);
      // The same name, domain and path mean the same cookie, so a newer value replaces the older
      // one instead of standing beside it.
      auto same = std::find_if(s->cookies.begin(), s->cookies.end(), [&](const QNetworkCookie& o) { return o.hasSameIdentifier(c); });
      if (same != s->cookies.end()) *same = c;
      else s->cookies.push_back(c);
    };
    r.hooks.cookieRemoved = [s = state](const QNetworkCookie& c) {
      std::lock_guard lock(s->mu);
      std::erase_if(s->cookies, [&](const QNetworkCookie& o) { return o.hasSameIdentifier(c); });
    };
    r.hooks.closed = [s = state] {
      std::lock_guard lock(s->mu);
      s->closed = true;
      s->cv.notify_all();
    };
    shown = new signInPage(std::unique_ptr<webWindow>((*open)(r)));
    shown->setParent(this);
    // One entry per plug-in: a second sign-in for the same plug-in takes over the entry while the
    // first goes on waiting.
    pages_[request.Plugin] = shown.data();
  });
  if (failed) return failed;
  // No failure and yet no page: it is already gone, or the function never ran.
  if (!shown) return Error::New(i18n::T("The sign-in window was closed before you finished signing in"));

  Result<std::string> out = std::string();
  // The limit counts from after the window opened, on a clock that changes of the system time do
  // not move.
  const auto deadline = std::chrono::steady_clock::now() + limit_;
  {
    std::unique_lock lock(state->mu);
    for (;;) {
      // The last pause is cut to the deadline: with 100 ms left it waits 100 ms, not 400. The wait
      // releases the mutex, which lets the hooks in.
      const auto tick = std::min(std::chrono::steady_clock::now() + kPoll, deadline);
      state->cv.wait_until(lock, tick, [&] { return state->closed; });
      // Checked before the cookies, so closing the window counts as giving up even if the last
      // cookie has just arrived.
      if (state->closed) {
        out = Error::New(i18n::T("The sign-in window was closed before you finished signing in"));
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        out = Error::New(i18n::T("Signing in took too long. Try again."));
        break;
      }
      // Built anew on each look, since cookies may have been replaced or removed since the last
      // one.
      std::vector<cookie> listed;
      for (const QNetworkCookie& c : state->cookies) {
        if (cookieFor(c, cookiesOf)) listed.push_back({c.name().toStdString(), c.value().toStdString()});
      }
      auto [header, complete] = cookieHeader(listed, request.Until);
      if (complete) {
        out = header;
        break;
      }
    }
  }
  // Runs for every outcome, and only after the lock above is released: closing the window can run
  // the closed hook, which takes the same mutex on the UI thread while this thread waits for it.
  onMain_([&] {
    auto it = pages_.find(request.Plugin);
    // The entry may by now belong to a newer sign-in of the same plug-in, which must stay
    // reachable for close.
    if (it != pages_.end() && it->second == shown.data()) pages_.erase(it);
    if (shown) {
      shown->close();
      shown->deleteLater();
    }
  });
  return out;
}

// Only closes the window. The waiting signIn learns of it through the closed hook, returns its
// error and clears the entry itself.
void SignIn::close(const std::string& pluginId) {
  auto it = pages_.find(pluginId);
  if (it == pages_.end() || !it->second) return;
  if (auto* page = dynamic_cast<signInPage*>(it->second.data())) page->close();
}

void SignIn::closeAll() {
  // pages() returns a copy of the ids, so entries that leave pages_ while windows close do not
  // disturb the loop.
  for (const std::string& id : pages()) close(id);
}

std::vector<std::string> SignIn::pages() const {
  std::vector<std::string> out;
  for (const auto& [id, page] : pages_) {
    // An entry can outlast its page until signIn clears it; such an entry is left out.
    if (page) out.push_back(id);
  }
  return out;
}

}  // namespace vozo::app

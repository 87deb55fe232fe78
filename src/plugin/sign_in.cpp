/*
 * Keeps two hooks that the application fills, one opening pages and one showing a sign-in window,
 * and calls them for plug-ins. Both live in globals behind one mutex; a call copies its hook out
 * under the lock and runs the copy after letting go. While a hook is unset, a call to it gives an
 * error. checkWebSignIn calls neither hook: it only judges a request against the plug-in's
 * permissions.
 */
#include "plugin/sign_in.h"

#include <mutex>

#include "music/format.h"
#include "music/url.h"

namespace vozo::plugin {
namespace {

std::mutex hooksMu;  // guards the two hooks
std::function<Error(const std::string&)> pageOpener;
std::function<Result<std::string>(const WebSignIn&)> signInWindow;

// Whether `address` is an https address with a host; gives that host.
std::optional<std::string> secureHost(const std::string& address) {
  Result<http::Url> u = http::ParseUrl(address);
  if (!u || u->scheme != "https" || u->host.empty()) return std::nullopt;
  return u->host;
}

}  // namespace

void SetOpenURL(std::function<Error(const std::string&)> opener) {
  std::lock_guard lock(hooksMu);
  pageOpener = std::move(opener);
}

Error openPage(const std::string& address) {
  // Copied so that the hook runs unlocked: std::mutex isn't recursive, so an opener that called
  // SetOpenURL would otherwise lock it twice.
  std::function<Error(const std::string&)> opener;
  {
    std::lock_guard lock(hooksMu);
    opener = pageOpener;
  }
  if (!opener) return Error::New("can't open pages here");
  return opener(address);
}

Error openWebAddress(const std::string& address) {
  Result<http::Url> u = http::ParseUrl(address);
  if (!u || (u->scheme != "http" && u->scheme != "https")) return Errorf("not a web address: %s", address);
  return openPage(address);
}

void SetWebSignIn(std::function<Result<std::string>(const WebSignIn&)> hook) {
  std::lock_guard lock(hooksMu);
  signInWindow = std::move(hook);
}

Result<std::string> showWebSignIn(const WebSignIn& request) {
  std::function<Result<std::string>(const WebSignIn&)> hook;
  {
    std::lock_guard lock(hooksMu);
    hook = signInWindow;
  }
  if (!hook) return Error::New("can't show a sign-in page here");
  return hook(request);
}

Error checkWebSignIn(const Permissions& permissions, const WebSignIn& request) {
  if (permissions.Network.empty()) return Error::New("webSignIn needs the network permission");
  if (!secureHost(request.URL)) return Errorf("not a secure web address to sign in on: %s", request.URL);
  std::optional<std::string> host = secureHost(request.CookiesOf);
  if (!host) return Errorf("cookiesOf isn't a secure web address: %s", request.CookiesOf);
  // Reach is tested on the host of CookiesOf, whose cookies are handed over; the page in URL only
  // has to be https with a host.
  if (!permissions.reaches(*host)) return Errorf("the plugin can't reach %s, so it can't have its cookies", *host);
  if (request.Until.empty()) {
    return Error::New("webSignIn needs the names of the cookies that say it's done, as until");
  }
  return {};
}

}  // namespace vozo::plugin

// What a plug-in hands to the application while it signs the user in: web
// pages to open in the user's browser, and sign-in pages the application
// shows in a window of its own, giving back a site's cookies. Both are
// package-wide hooks the application fills at start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "music/json_fields.h"
#include "music/result.h"
#include "plugin/manifest.h"

namespace vozo::plugin {

// Sets the opener of web pages in the user's browser; empty restores the
// one that fails with "can't open pages here". Any thread.
void SetOpenURL(std::function<Error(const std::string& address)> opener);
// Opens `address` with the page opener.
Error openPage(const std::string& address);
// host.openURL: `address` must be an http or https address (scheme in any
// case); else "not a web address: <address>".
Error openWebAddress(const std::string& address);

// A sign-in page the application is asked to show.
struct WebSignIn {
  std::string Plugin;  // the plug-in id; set by the host
  std::string Name;    // the plug-in's name; set by the host
  std::string URL;
  std::string CookiesOf;
  std::vector<std::string> Until;
  std::string UserAgent;
};

constexpr auto JsonFields(const WebSignIn*) {
  return std::make_tuple(json::Field("url", &WebSignIn::URL), json::Field("cookiesOf", &WebSignIn::CookiesOf),
                         json::Field("until", &WebSignIn::Until), json::Field("userAgent", &WebSignIn::UserAgent));
}

// Sets the application's sign-in window: it shows the request and answers
// the cookies of CookiesOf as one text, or an error. Empty restores the one
// that fails with "can't show a sign-in page here". Set before any plug-in
// runs; the hook is called on a background thread and may block.
void SetWebSignIn(std::function<Result<std::string>(const WebSignIn&)> hook);
// Calls the sign-in window hook.
Result<std::string> showWebSignIn(const WebSignIn& request);

// Checks a script's sign-in request against the plug-in's permissions.
Error checkWebSignIn(const Permissions& permissions, const WebSignIn& request);

}  // namespace vozo::plugin

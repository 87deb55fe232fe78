// Web pages opened in the user's browser, from the program and from text a
// plug-in gave: only http and https addresses ever leave.
#pragma once

#include <string>

#include "music/error.h"

namespace vozo::app {

// Hands `address` to the desktop's browser when it is a valid http or https
// address; anything else (file:, javascript:, markup) is refused with an
// error. The desktop call is openDesktopUrl (settings_window.h), which
// tests replace. UI thread.
Error openInBrowser(const std::string& address);

}  // namespace vozo::app

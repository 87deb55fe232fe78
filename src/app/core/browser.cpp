#include "app/core/browser.h"

#include <QUrl>

#include "app/core/settings_window.h"

namespace vozo::app {

Error openInBrowser(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    return Error::New("not a web address: " + address);
  }
  if (!openDesktopUrl(url)) return Error::New("no browser opened " + address);
  return {};
}

}  // namespace vozo::app

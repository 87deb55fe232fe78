// What start-up and the source handling ask of the views, in the least form
// that start-up needs: the account and browse loads, the sign-in and
// plug-ins hand-offs, deep links and the daily plug-in check. Routes live in
// router.cpp, the page loaders in page_loads.cpp.
// The views' own issues fill these in.
#include <QUrl>
#include <QUrlQuery>

#include "app/core/app.h"
#include "app/core/deep_link.h"
#include "app/core/workers.h"
#include "app/core/shell.h"
#include "app/core/plugin_page.h"
#include "i18n/i18n.h"
#include "music/ascii.h"
#include "music/log.h"
#include "plugin/github.h"
#include "plugin/install.h"
#include "plugin/plugin.h"

namespace vozo::app {

using namespace std::chrono_literals;

void App::promptSignIn(Library* lib) {
  if (!lib->can("signIn")) {
    shell_->setToast(i18n::Tf("%s isn't available right now", lib->name()));
    return;
  }
  showMain();
  Q_EMIT signInRequested(lib);
}

void App::openPlugins() {
  showMain();
  route r;
  r.page = Page::Plugins;
  router_->open(r);
}

void App::openLink(const std::string& link) {
  const QUrl url(QString::fromStdString(link));
  if (!asciiEqualFold(url.scheme().toStdString(), deepLinkScheme())) return;
  QString what = url.host();
  if (what.isEmpty()) what = url.path();
  while (what.startsWith('/')) what.remove(0, 1);
  while (what.endsWith('/')) what.chop(1);
  if (what == QLatin1String("install-plugin")) {
    const std::string repo(asciiTrim(QUrlQuery(url).queryItemValue("repo", QUrl::FullyDecoded).toStdString()));
    pluginPage_->requestInstall(repo);
    return;
  }
  log::Printf("unknown link: %s", link);
}

void App::keepCheckingPlugins() {
  const auto now = std::chrono::system_clock::now();
  if (settings_.pluginsChecked.zero() || now - settings_.pluginsChecked.at >= 24h) {
    std::vector<std::pair<std::string, plugin::Origin>> repos;
    for (const auto& p : plugins_) {
      if (auto o = plugin::OriginOf(*p); o && !o->Repo.empty()) repos.emplace_back(p->ID(), *o);
    }
    if (!repos.empty()) {
      settings_.pluginsChecked.at = now;
      (void)settings_.save();
      runWorker([this, repos] {
        std::map<std::string, std::string> found;
        for (const auto& [id, origin] : repos) {
          Result<plugin::Release> latest = plugin::Latest(origin.Repo);
          if (!latest) {
            log::Printf("plugin %s: checking for updates: %v", id, latest.error());
            continue;
          }
          if (plugin::IsNewer(latest->Version, origin.Version)) found[id] = latest->Version;
        }
        post([this, found] {
          for (const auto& [id, version] : found) settings_.pluginUpdates[id] = version;
          if (!found.empty()) changed();
        });
      });
    }
  }
  // Again in a day, for as long as the program runs.
  QTimer::singleShot(24h, this, [this] { keepCheckingPlugins(); });
}

void App::changed() {
  if (Error err = settings_.save()) log::Printf("app: saving settings: %v", err);
  applyAppearance();
  Q_EMIT settingsChanged();
}

}  // namespace vozo::app

// What start-up and the source handling ask of the views, in the least form
// that start-up needs: the plug-ins hand-off; deep links and the daily plug-in check go to the
// plug-in installer. Routes live in
// router.cpp, the page loaders in page_loads.cpp.
// The views' own issues fill these in.

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "app/core/plugin_installer.h"
#include "i18n/i18n.h"
#include "music/log.h"

namespace vozo::app {

using namespace std::chrono_literals;

void App::openPlugins() {
  showMain();
  route r;
  r.page = Page::Plugins;
  router_->open(r);
}

void App::openLink(const std::string& link) { pluginInstaller_->openLink(link); }

void App::keepCheckingPlugins() { pluginInstaller_->keepCheckingPlugins(); }

void App::changed() {
  if (Error err = settings_.save()) log::Printf("app: saving settings: %v", err);
  applyAppearance();
  Q_EMIT settingsChanged();
}

}  // namespace vozo::app

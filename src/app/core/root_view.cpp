// What the root view and the window's keys ask of the record: the watches
// the view sets up, Escape, and the button
// that fixes why a page cannot show. UI thread only.
#include <QQuickItem>

#include "app/core/app.h"
#include "app/core/plugin_detail.h"
#include "player/player.h"

namespace vozo::app {

bool App::takesText(QQuickItem* item) const {
  // Text inputs ask for the input method while they are editable.
  return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

void App::togglePlay() {
  if (pl_) pl_->TogglePlay();
}

void App::applyRemedy(Library* lib) {
  if (!lib) return;
  const QString what = lib->remedy();
  if (what == QLatin1String("sign-in")) {
    promptSignIn(lib);
  } else if (what == QLatin1String("setup")) {
    openPlugins();
    pluginDetail_->openPluginDetail(lib);
  }
}

}  // namespace vozo::app

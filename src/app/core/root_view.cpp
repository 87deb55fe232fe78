// What the root view and the window's keys ask of the record: the watches
// the view sets up and Escape. UI thread only.
#include <QQuickItem>

#include "app/core/app.h"
#include "player/player.h"

namespace vozo::app {

bool App::takesText(QQuickItem* item) const {
  // Text inputs ask for the input method while they are editable.
  return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

void App::togglePlay() {
  if (pl_) pl_->TogglePlay();
}

}  // namespace vozo::app

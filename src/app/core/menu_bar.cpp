// The menu bar of the main window and what its items ask of the views.
#include <QVariantMap>

#include "app/core/app.h"
#include "player/player.h"

namespace vozo::app {

void App::setMenu() {
  menuBar_ = appMenu(*this);
  Q_EMIT menuChanged();
  // The keys stay when only the labels change, so the window's shortcuts
  // are made once.
  QVariantList keys = acceleratorsOf(menuBar_);
  if (keys != accelerators_) {
    accelerators_ = std::move(keys);
    Q_EMIT acceleratorsChanged();
  }
}

QVariantList acceleratorsOf(const menu& bar) {
  QVariantList out;
  for (size_t top = 0; top < bar.size(); top++) {
    const menu& items = bar[top].Submenu;
    for (size_t i = 0; i < items.size(); i++) {
      const QKeySequence keys = keysOf(items[i].Accelerator);
      if (keys.isEmpty()) continue;
      QVariantMap a;
      a["top"] = int(top);
      a["index"] = int(i);
      a["keys"] = keys.toString(QKeySequence::PortableText);
      out.push_back(a);
    }
  }
  return out;
}

QVariantList App::menus() const {
  QVariantList out;
  for (const menuItem& top : menuBar_) {
    QVariantList items;
    for (const menuItem& m : top.Submenu) {
      QVariantMap item;
      item["label"] = QString::fromStdString(m.Label);
      item["separator"] = m.Type == "separator";
      item["shortcut"] = keysOf(m.Accelerator).toString(QKeySequence::NativeText);
      items.push_back(item);
    }
    QVariantMap entry;
    entry["label"] = QString::fromStdString(top.Label);
    entry["items"] = items;
    out.push_back(entry);
  }
  return out;
}

void App::menuClicked(int top, int index) {
  if (top < 0 || size_t(top) >= menuBar_.size()) return;
  // The bar may be rebuilt by the action; run a copy.
  const menu items = menuBar_[size_t(top)].Submenu;
  if (index < 0 || size_t(index) >= items.size()) return;
  const menuItem& m = items[size_t(index)];
  if (m.Click) m.Click();
  else if (!m.Role.empty()) performRole(*this, m.Role);
}

void App::openSettings() {
  if (!win_) return;
  Q_EMIT settingsRequested();
}

void App::newPlaylist(std::optional<music::Track> add) {
  Library* lib = current_;
  if (!lib) return;
  if (lib->can("signIn") && !lib->account) {
    promptSignIn(lib);
    return;
  }
  if (!lib->can("createPlaylist")) return;
  addToNewPlaylist = std::move(add);
  Q_EMIT newPlaylistRequested();
}

void App::likeCurrent() {
  if (!pl_) return;
  const std::optional<music::Track> t = pl_->Current();
  if (!t) return;
  Library* lib = trackLib(*t);
  if (!lib || !lib->can(t->ShowID.empty() ? "like" : "likeEpisode")) return;
  Q_EMIT likeRequested();
}

}  // namespace vozo::app

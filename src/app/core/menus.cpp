/*
 * Holds the menu tree that a callback builds and answers from that copy until the next rebuild().
 * items() and acceleratorsOf() read two levels, the menus and their direct entries, and number
 * them by position. activate() takes those same positions back, so an index only has meaning for
 * the bar last built.
 */
#include "app/core/menus.h"

#include <QVariantMap>

namespace vozo::app {

Menus::Menus(std::function<menu()> build, std::function<void(std::string_view role)> perform, QObject* parent)
    : QObject(parent), build_(std::move(build)), perform_(std::move(perform)) {}

void Menus::rebuild() {
  bar_ = build_();
  Q_EMIT itemsChanged();
  // The keys stay when only the labels change, so the window's shortcuts
  // are made once.
  QVariantList keys = acceleratorsOf(bar_);
  if (keys != accelerators_) {
    accelerators_ = std::move(keys);
    Q_EMIT acceleratorsChanged();
  }
}

QVariantList acceleratorsOf(const menu& bar) {
  QVariantList out;
  for (size_t top = 0; top < bar.size(); top++) {
    // Separators and items without keys are counted too, so the index fits activate(): after one
    // item and a separator, the next item is 2.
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

QVariantList Menus::items() const {
  QVariantList out;
  for (const menuItem& top : bar_) {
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

void Menus::activate(int top, int index) {
  if (top < 0 || size_t(top) >= bar_.size()) return;
  // The bar may be rebuilt by the action; run a copy.
  const menu items = bar_[size_t(top)].Submenu;
  if (index < 0 || size_t(index) >= items.size()) return;
  const menuItem& m = items[size_t(index)];
  // Click wins when an item has both; the role is a fallback.
  if (m.Click) m.Click();
  else if (!m.Role.empty()) perform_(m.Role);
}

}  // namespace vozo::app

#include "moc_menus.cpp"

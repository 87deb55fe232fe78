/*
 * Keeps one HomeDecks per App, found again among its direct children, so C++ and QML share one
 * object. Escape offers and withdrawals pass through setTaker, which holds a single deck and
 * signals changes.
 */
#include "app/core/home_decks.h"

#include <QQmlEngine>

#include "app/core/app.h"
#include "app/core/store.h"

namespace vozo::app {

HomeDecks* HomeDecks::of(App& app) {
  if (auto* found = app.findChild<HomeDecks*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  auto* made = new HomeDecks();
  made->setParent(&app);
  return made;
}

HomeDecks* HomeDecks::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  HomeDecks* d = of(*a);
  // The App owns the object; without this the QML engine would delete it.
  QQmlEngine::setObjectOwnership(d, QQmlEngine::CppOwnership);
  return d;
}

void HomeDecks::setHomeRadioAt(int at) { store(this, homeRadioAt_, at, &HomeDecks::homeRadioAtChanged); }

void HomeDecks::offerEscape(QObject* deck) { setTaker(deck); }

void HomeDecks::withdrawEscape(QObject* deck) {
  if (taker_ == deck) setTaker(nullptr);
}

void HomeDecks::setTaker(QObject* deck) {
  if (taker_ == deck) return;
  // Otherwise the former deck's destruction would later clear the new offer.
  disconnect(takerGone_);
  taker_ = deck;
  // A deck that goes with its card open withdraws nothing itself.
  if (deck) {
    takerGone_ = connect(deck, &QObject::destroyed, this, [this] {
      taker_ = nullptr;
      Q_EMIT escapeOfferedChanged();
    });
  }
  Q_EMIT escapeOfferedChanged();
}

bool HomeDecks::takeEscape() {
  if (!taker_) return false;
  QVariant taken;
  // A failed call leaves `taken` invalid, which reads as false.
  QMetaObject::invokeMethod(taker_, "takeEscape", Q_RETURN_ARG(QVariant, taken));
  return taken.toBool();
}

}  // namespace vozo::app

#include "moc_home_decks.cpp"

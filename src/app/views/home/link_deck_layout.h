// Where the cards of the home feed's link deck stand: two rows (the first
// and the second section's links) when none is open; the open card over the
// full width on top and the others in one row below it.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace vozo::app {

// A card's left edge is fx·W + gx and its width fw·W + gw, W being the
// content width; y and h in pixels.
struct deckCardSlot {
  float fx = 0, fw = 0, gx = 0, gw = 0, y = 0, h = 0;
  friend bool operator==(const deckCardSlot&, const deckCardSlot&) = default;
};
inline constexpr float kDeckStageHeight = 332;
deckCardSlot deckCardLayout(int i, int nTop, int nBottom, int open);

// The icon of a card: of the first section or the second, and its index
// within its section.
std::string deckIconForLink(bool inTop, int secIdx);

// The pure pieces of the deck for QML.
class LinkDeckLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // The slot as a map of fx, fw, gx, gw, y and h.
  Q_INVOKABLE static QVariantMap slot(int i, int nTop, int nBottom, int open);
  Q_INVOKABLE static QString icon(bool inTop, int secIdx) { return QString::fromStdString(deckIconForLink(inTop, secIdx)); }
  // The content width: 78 % of the window's width, 900 while it has none.
  Q_INVOKABLE static double contentWidth(double windowWidth) { return windowWidth > 0 ? windowWidth * 0.78 : 900; }
};

}  // namespace vozo::app

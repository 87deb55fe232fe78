/*
 * Draws a vector glyph chosen by name or handed over directly, and repaints when the glyph, colour
 * or motion changes. The item holds the still glyph; once a button is set, a player decides at
 * each paint which frame of the glyph's motion to show. Each change of glyph is therefore passed
 * on to the player as well.
 */
#include "app/kit/icon_item.h"

#include <QPainter>

#include "app/icon/icon_set.h"
#include "app/kit/tables.h"

namespace vozo::app::kit {

IconItem::IconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(24, 24);
}

void IconItem::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  // Names come from the views' code; an unknown one draws nothing rather
  // than stopping the program, and says so.
  // The tables' trash glyph is drawn by name like the set's own.
  svg_ = name.isEmpty()                  ? nullptr
         : name == QLatin1String("trash") ? packageTables().trashIcon
                                          : icon::Find(name.toStdString());
  if (!name.isEmpty() && !svg_) qWarning("unknown Vezuv icon \"%s\"", qPrintable(name));
  // The player needs the new glyph too, since it takes the length of the motion from it.
  if (player_) player_->setGlyph(svg_);
  Q_EMIT nameChanged();
  update();
}

void IconItem::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  Q_EMIT colorChanged();
  update();
}

void IconItem::setSvg(icon::SvgRef svg) {
  svg_ = std::move(svg);
  if (player_) player_->setGlyph(svg_);
  update();
}

void IconItem::setButton(QQuickItem* button) {
  if (button_ == button) return;
  button_ = button;
  // The player is made with the first button, so an icon without one carries no animator. Setting
  // the button to null later detaches the player but keeps it for the next button.
  if (!player_ && button) {
    player_ = new IconMotionPlayer(this);
    // The glyph may have been set before the player existed, so it is handed over here.
    player_->setGlyph(svg_);
    connect(player_, &IconMotionPlayer::changed, this, [this] {
      // The time moves on each frame: the properties notify and the next frame is painted.
      Q_EMIT motionChanged();
      update();
    });
  }
  if (player_) player_->attach(button);
  Q_EMIT buttonChanged();
}

// In fractional milliseconds; 0 while no button has ever been set.
double IconItem::motionTime() const {
  return player_ ? std::chrono::duration<double, std::milli>(player_->now()).count() : 0;
}

double IconItem::motionEnd() const {
  return player_ ? std::chrono::duration<double, std::milli>(player_->end()).count() : 0;
}

void IconItem::paint(QPainter* painter) {
  if (!svg_ || width() <= 0 || height() <= 0) return;
  // The player gives a frame of the motion while it plays and the glyph itself at rest.
  icon::SvgRef shown = player_ ? player_->glyphAt(svg_) : svg_;
  shown->render(*painter, QRectF(0, 0, width(), height()), color_);
}

}  // namespace vozo::app::kit

#include "moc_icon_item.cpp"

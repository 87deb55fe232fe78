/*
 * Draws one line of text joined from pieces, some of them links that can be hovered and clicked.
 * New pieces, a new font or a new width rerun layout(), which picks the full or elided string;
 * painting and hit testing both rebuild a text layout from that string and use the same horizontal
 * offset, so they must stay in step. Piece boundaries are offsets into the full text, which still
 * fit the elided string up to its ellipsis.
 */
#include "app/kit/link_text.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vozo::app::kit {

LinkText::LinkText(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptHoverEvents(true);
  setAcceptedMouseButtons(Qt::LeftButton);
  setAntialiasing(true);
}

void LinkText::setSpans(const QVariantList& spans) {
  if (spans == spans_) return;
  spans_ = spans;
  text_.clear();
  starts_.clear();
  links_.clear();
  for (const QVariant& v : spans_) {
    const QVariantMap m = v.toMap();
    // Texts "By " and "Ann" give starts_ 0, 3, 6: the extra last entry closes the final piece, so
    // piece i covers starts_[i] up to but not including starts_[i + 1].
    starts_.push_back(static_cast<int>(text_.size()));
    text_ += m.value(QStringLiteral("text")).toString();
    links_.push_back(m.value(QStringLiteral("link")).toBool());
  }
  starts_.push_back(static_cast<int>(text_.size()));
  // The hovered index refers to the old pieces, so it is dropped before anyone hears of the new
  // ones.
  setHovered(-1);
  Q_EMIT spansChanged();
  layout();
}

void LinkText::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  Q_EMIT looksChanged();
  update();
}

void LinkText::setLinkColor(const QColor& c) {
  if (c == linkColor_) return;
  linkColor_ = c;
  Q_EMIT looksChanged();
  update();
}

void LinkText::setHoverColor(const QColor& c) {
  if (c == hoverColor_) return;
  hoverColor_ = c;
  Q_EMIT looksChanged();
  update();
}

void LinkText::setFont(const QFont& f) {
  if (f == font_) return;
  font_ = f;
  Q_EMIT looksChanged();
  layout();
}

void LinkText::setAlignment(Qt::Alignment a) {
  if (a == align_) return;
  align_ = a;
  Q_EMIT looksChanged();
  update();
}

void LinkText::layout() {
  const QFontMetricsF fm(font_);
  natural_ = fm.horizontalAdvance(text_);
  setImplicitWidth(std::ceil(natural_));
  setImplicitHeight(std::ceil(fm.height()));
  // With no width given yet the line shows whole.
  const double room = width() > 0 ? width() : natural_;
  const QString before = shown_;
  // The half pixel of slack keeps small rounding differences in the width from eliding a line that
  // really fits.
  shown_ = natural_ <= room + 0.5 ? text_ : fm.elidedText(text_, Qt::ElideRight, room);
  shownWidth_ = fm.horizontalAdvance(shown_);
  if (shown_ != before) Q_EMIT laidOut();
  update();
}

double LinkText::offsetX() const {
  if (align_ & Qt::AlignHCenter) return std::max(0.0, (width() - shownWidth_) / 2);
  if (align_ & Qt::AlignRight) return std::max(0.0, width() - shownWidth_);
  return 0;
}

void LinkText::geometryChange(const QRectF& now, const QRectF& old) {
  QQuickPaintedItem::geometryChange(now, old);
  // Height alone changes neither the string nor its offset; the vertical centring is worked out
  // when painting.
  if (now.width() != old.width()) layout();
}

int LinkText::spanAt(double x, double y) const {
  if (y < 0 || y > height() || shown_.isEmpty()) return -1;
  const double at = x - offsetX();
  if (at < 0 || at > shownWidth_) return -1;
  QTextLayout tl(shown_, font_);
  tl.beginLayout();
  QTextLine line = tl.createLine();
  tl.endLayout();
  if (!line.isValid()) return -1;
  // The character whose box holds the point, not the nearest caret.
  int pos = line.xToCursor(at, QTextLine::CursorOnCharacter);
  // The ellipsis stands for no piece.
  const int kept = shown_ == text_ ? static_cast<int>(text_.size()) : static_cast<int>(shown_.size()) - 1;
  if (pos >= kept) return -1;
  // Half-open ranges give each character to one piece, and an empty piece can never match.
  for (size_t i = 0; i + 1 < starts_.size(); ++i) {
    if (pos >= starts_[i] && pos < starts_[i + 1]) return static_cast<int>(i);
  }
  return -1;
}

bool LinkText::isLink(int index) const { return index >= 0 && static_cast<size_t>(index) < links_.size() && links_[index]; }

void LinkText::setHovered(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  if (hovered_ >= 0) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
  Q_EMIT hoveredLinkChanged();
  update();
}

void LinkText::hoverMoveEvent(QHoverEvent* e) {
  const int at = spanAt(e->position().x(), e->position().y());
  setHovered(isLink(at) ? at : -1);
}

void LinkText::hoverLeaveEvent(QHoverEvent*) { setHovered(-1); }

void LinkText::mousePressEvent(QMouseEvent* e) {
  const int at = spanAt(e->position().x(), e->position().y());
  if (!isLink(at)) {
    // Not ours: whatever lies beneath takes the click.
    e->ignore();
    return;
  }
  // Taking the press is what brings the release here; the link fires only if the release lands on
  // the same piece, so dragging off it cancels the click.
  pressed_ = at;
  e->accept();
}

void LinkText::mouseReleaseEvent(QMouseEvent* e) {
  const int at = spanAt(e->position().x(), e->position().y());
  const int was = pressed_;
  pressed_ = -1;
  if (was >= 0 && at == was) Q_EMIT activated(at);
}

void LinkText::paint(QPainter* painter) {
  if (shown_.isEmpty()) return;
  QTextLayout tl(shown_, font_);
  QList<QTextLayout::FormatRange> formats;
  const int kept = shown_ == text_ ? static_cast<int>(text_.size()) : static_cast<int>(shown_.size()) - 1;
  for (size_t i = 0; i + 1 < starts_.size(); ++i) {
    // A link that begins in the cut-off part gets no format, and one cut midway is trimmed. With
    // starts_ 0, 3, 9 and "By Ann…" shown, kept is 6, so the second piece is coloured for 3
    // characters and the ellipsis keeps the plain colour.
    if (!links_[i] || starts_[i] >= kept) continue;
    QTextLayout::FormatRange r;
    r.start = starts_[i];
    r.length = std::min(starts_[i + 1], kept) - starts_[i];
    r.format.setForeground(static_cast<int>(i) == hovered_ && hoverColor_.isValid() ? hoverColor_ : linkColor());
    formats.push_back(r);
  }
  tl.setFormats(formats);
  tl.beginLayout();
  QTextLine line = tl.createLine();
  tl.endLayout();
  if (!line.isValid()) return;
  // The pen colours whatever no format range covers, which is the plain pieces and the ellipsis.
  painter->setPen(color_);
  tl.draw(painter, QPointF(offsetX(), (height() - line.height()) / 2));
}

}  // namespace vozo::app::kit

#include "moc_link_text.cpp"

// One line of text in which some pieces are links: the pieces are plain
// text (never markup), laid out with QTextLayout and elided at the right
// when the line is too narrow. Links take the link colour, the hover colour
// while the pointer is over them, and the pointing hand; a click on one
// reports its piece's index. The rest of the line takes no clicks.
#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vozo::app::kit {

class LinkText : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The pieces: maps with "text" and "link" (true for a link).
  Q_PROPERTY(QVariantList spans READ spans WRITE setSpans NOTIFY spansChanged)
  // The text colour, which links share until hovered.
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY looksChanged)
  Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY looksChanged)
  Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor NOTIFY looksChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY looksChanged)
  Q_PROPERTY(Qt::Alignment horizontalAlignment READ alignment WRITE setAlignment NOTIFY looksChanged)
  // The whole line as plain text, and what is drawn of it.
  Q_PROPERTY(QString text READ text NOTIFY spansChanged)
  Q_PROPERTY(QString shownText READ shownText NOTIFY laidOut)
  Q_PROPERTY(bool elided READ elided NOTIFY laidOut)
  // The link under the pointer, -1 for none.
  Q_PROPERTY(int hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)

 public:
  explicit LinkText(QQuickItem* parent = nullptr);

  QVariantList spans() const { return spans_; }
  void setSpans(const QVariantList& spans);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  QColor linkColor() const { return linkColor_.isValid() ? linkColor_ : color_; }
  void setLinkColor(const QColor& c);
  QColor hoverColor() const { return hoverColor_; }
  void setHoverColor(const QColor& c);
  QFont font() const { return font_; }
  void setFont(const QFont& f);
  Qt::Alignment alignment() const { return align_; }
  void setAlignment(Qt::Alignment a);
  QString text() const { return text_; }
  QString shownText() const { return shown_; }
  bool elided() const { return shown_ != text_; }
  int hoveredLink() const { return hovered_; }

  // The piece at a point of the item, -1 outside the text; for tests.
  Q_INVOKABLE int spanAt(double x, double y) const;
  // Whether the piece is a link.
  Q_INVOKABLE bool isLink(int index) const;

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void spansChanged();
  void looksChanged();
  void laidOut();
  void hoveredLinkChanged();
  // A link was clicked.
  void activated(int index);

 protected:
  void geometryChange(const QRectF& now, const QRectF& old) override;
  void hoverMoveEvent(QHoverEvent* e) override;
  void hoverLeaveEvent(QHoverEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void layout();
  void setHovered(int index);
  double offsetX() const;

  QVariantList spans_;
  QColor color_{Qt::black}, linkColor_, hoverColor_;
  QFont font_;
  Qt::Alignment align_ = Qt::AlignLeft;
  QString text_, shown_;
  // Where each piece starts in the text, and one past the last.
  std::vector<int> starts_;
  std::vector<bool> links_;
  double natural_ = 0, shownWidth_ = 0;
  int hovered_ = -1, pressed_ = -1;
};

}  // namespace vozo::app::kit

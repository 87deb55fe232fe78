// One timed line's text, wrapped and painted with QTextLayout: the plain
// line, or, with `fill` on, its words each in its own alpha as it is sung.
// Both ways wrap the same, so a line does not jump when it becomes current.
// Lyric text is never read as markup. Lines of "ja" lists are set in Noto
// Sans CJK JP. UI thread.
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "app/core/player_state.h"
#include "app/views/nowplaying/lyric_lines.h"
#include "app/views/nowplaying/word_fill.h"

namespace vozo::app {


class LyricText : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY lookChanged)
  // With `fill`, the words of line `line` of `lines` are shown instead.
  Q_PROPERTY(vozo::app::LyricLines* lines READ lines WRITE setLines NOTIFY lookChanged)
  Q_PROPERTY(int line READ line WRITE setLine NOTIFY lookChanged)
  Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY lookChanged)
  // The word clock's key: the mirror's playing flag and its seeks, and the
  // quiet part.
  Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY clockChanged)
  Q_PROPERTY(vozo::app::PlayerState* player READ player WRITE setPlayer NOTIFY clockChanged)
  Q_PROPERTY(bool quiet READ quiet WRITE setQuiet NOTIFY clockChanged)
  Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY lookChanged)
  Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY lookChanged)
  // A multiple of the size.
  Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lookChanged)
  Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY lookChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
  // The family the text is set in (read by tests).
  Q_PROPERTY(QString family READ family NOTIFY lookChanged)
  // The word fill's timer ticks.
  Q_PROPERTY(int ticks READ ticks NOTIFY clockChanged)

 public:
  explicit LyricText(QQuickItem* parent = nullptr);

  void paint(QPainter* painter) override;

  QString text() const { return text_; }
  void setText(const QString& t);
  LyricLines* lines() const { return lines_; }
  void setLines(LyricLines* l);
  int line() const { return line_; }
  void setLine(int i);
  bool fill() const { return fill_; }
  void setFill(bool on);
  bool playing() const { return playing_; }
  void setPlaying(bool on);
  PlayerState* player() const { return player_; }
  void setPlayer(PlayerState* ps);
  bool quiet() const { return quiet_; }
  void setQuiet(bool on);
  qreal size() const { return size_; }
  void setSize(qreal s);
  int weight() const { return weight_; }
  void setWeight(int w);
  qreal lineHeight() const { return lineHeight_; }
  void setLineHeight(qreal h);
  QString lang() const { return lang_; }
  void setLang(const QString& l);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  QString family() const;
  int ticks() const { return clock_.ticks(); }

  // The fill step of each word (0 … 20), empty without fill.
  const std::vector<int>& steps() const { return steps_; }
  wordClock& clock() { return clock_; }

 Q_SIGNALS:
  void lookChanged();
  void clockChanged();

 protected:
  void geometryChange(const QRectF& now, const QRectF& old) override;

 private:
  std::span<const lyrics::Word> words() const;
  void relayout();
  void runClock();
  void restep();

  QString text_;
  QPointer<LyricLines> lines_;
  int line_ = -1;
  bool fill_ = false;
  bool playing_ = false;
  QPointer<PlayerState> player_;
  QMetaObject::Connection seeked_;
  bool quiet_ = false;
  qreal size_ = 30;
  int weight_ = 800;
  qreal lineHeight_ = 1.25;
  QString lang_;
  QColor color_ = Qt::white;

  std::unique_ptr<QTextLayout> layout_;
  // Where each word starts in the laid-out text.
  std::vector<int> starts_;
  std::vector<int> steps_;
  wordClock clock_;
};

}  // namespace vozo::app

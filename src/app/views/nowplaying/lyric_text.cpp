/*
 * Lays out one lyric line and repaints it as its words are sung. Setters that affect shape go
 * through relayout(), which rebuilds the text layout and the word offsets; those that affect
 * timing go through runClock(), which starts or stops the word clock. The clock calls restep(),
 * which turns its time into one step for each word, and paint() combines offsets and steps. Where
 * both apply, relayout() comes before runClock().
 */
#include "app/views/nowplaying/lyric_text.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>

#include <cmath>

#include "app/views/nowplaying/lyric_lines.h"

namespace vozo::app {

LyricText::LyricText(QQuickItem* parent) : QQuickPaintedItem(parent), clock_([this] { restep(); }) {
  setAntialiasing(true);
  clock_.woke = [this] {
    runClock();
    Q_EMIT clockChanged();
  };
}

// These properties change glyphs, wrapping or face, so each new value needs a full relayout; the
// equality test keeps a repeated binding value from causing one.
#define VOZO_LOOK(setter, field, type)  \
  void LyricText::setter(type v) {      \
    if (field == v) return;             \
    field = v;                          \
    relayout();                         \
    Q_EMIT lookChanged();               \
  }
VOZO_LOOK(setText, text_, const QString&)
VOZO_LOOK(setSize, size_, qreal)
VOZO_LOOK(setWeight, weight_, int)
VOZO_LOOK(setLineHeight, lineHeight_, qreal)
VOZO_LOOK(setLang, lang_, const QString&)
#undef VOZO_LOOK

void LyricText::setColor(const QColor& c) {
  // The layout stores no colour and paint() reads color_ afresh, so a repaint is enough.
  if (c == color_) return;
  color_ = c;
  update();
  Q_EMIT lookChanged();
}

void LyricText::setLines(LyricLines* l) {
  if (l == lines_) return;
  // Without this, a list no longer shown would go on triggering layouts here.
  if (lines_) disconnect(lines_, nullptr, this, nullptr);
  lines_ = l;
  if (l) connect(l, &LyricLines::changed, this, [this] {
      relayout();
      runClock();
    });
  relayout();
  runClock();
  Q_EMIT lookChanged();
}

void LyricText::setLine(int i) {
  if (i == line_) return;
  line_ = i;
  relayout();
  runClock();
  Q_EMIT lookChanged();
}

void LyricText::setFill(bool on) {
  if (on == fill_) return;
  fill_ = on;
  // The fill swaps text_ for the joined words of the line, so the text itself may change and not
  // just its colours.
  relayout();
  runClock();
  Q_EMIT lookChanged();
}

void LyricText::setPlaying(bool on) {
  if (on == playing_) return;
  playing_ = on;
  runClock();
  Q_EMIT clockChanged();
}

void LyricText::setPlayer(PlayerState* ps) {
  if (ps == player_) return;
  disconnect(seeked_);
  player_ = ps;
  // A seek moves the playhead without changing any property here, so the clock has to be run again
  // to pick up the new position.
  if (ps) seeked_ = connect(ps, &PlayerState::seeked, this, [this] { runClock(); });
  runClock();
  Q_EMIT clockChanged();
}

void LyricText::setQuiet(bool on) {
  if (on == quiet_) return;
  quiet_ = on;
  runClock();
  Q_EMIT clockChanged();
}

QString LyricText::family() const { return layout_ ? layout_->font().family() : QString(); }

std::span<const lyrics::Word> LyricText::words() const {
  // Empty also when the chosen line has no word timings, and callers then fall back to the plain
  // text. The span points into the list's own storage, so it must be fetched again after the lines
  // are replaced.
  if (!fill_ || !lines_ || line_ < 0 || line_ >= lines_->count()) return {};
  return lines_->lines()[static_cast<size_t>(line_)].Words;
}

void LyricText::runClock() {
  const auto list = words();
  if (list.empty()) {
    clock_.stop();
    // Leftover steps would otherwise outlive the words they were computed for.
    if (!steps_.empty()) {
      steps_.clear();
      update();
    }
    return;
  }
  clock_.run(list, playing_, quiet_);
}

void LyricText::restep() {
  const auto list = words();
  std::vector<int> now;
  now.reserve(list.size());
  for (const lyrics::Word& w : list) now.push_back(wordStep(w, clock_.at()));
  // Only a step that moved is worth a repaint.
  if (now == steps_) return;
  steps_ = std::move(now);
  update();
}

void LyricText::relayout() {
  QFont font;
  // Kana in any line sets the whole list in the Japanese face, so that
  // shared Han characters take their Japanese forms.
  if (lang_ == QLatin1String("ja")) font.setFamily(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size_))));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight_, 1, 1000)));
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);

  // The words are joined without separators, so any space must be part of a word's text. Offsets
  // count UTF-16 units, as the layout does: "Hel" and "lo" start at 0 and 3.
  QString shown = text_;
  starts_.clear();
  const auto list = words();
  if (!list.empty()) {
    shown.clear();
    for (const lyrics::Word& w : list) {
      starts_.push_back(static_cast<int>(shown.size()));
      shown += QString::fromStdString(w.Text);
    }
  }

  layout_ = std::make_unique<QTextLayout>(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  const qreal pitch = size_ * lineHeight_;
  const qreal width = std::max<qreal>(QQuickItem::width(), 1);
  int n = 0;
  layout_->beginLayout();
  for (QTextLine l = layout_->createLine(); l.isValid(); l = layout_->createLine(), ++n) {
    l.setLineWidth(width);
    // Half the extra height above the line and half below, as a line
    // height does in a web page.
    l.setPosition(QPointF(0, n * pitch + (pitch - l.height()) / 2));
  }
  layout_->endLayout();
  setImplicitHeight(n * pitch);
  restep();
  update();
}

void LyricText::geometryChange(const QRectF& now, const QRectF& old) {
  QQuickPaintedItem::geometryChange(now, old);
  // Only the width decides the wrapping. relayout() sets the implicit height, which can change the
  // item's height and lead back here, and the test ends that loop.
  if (now.width() != old.width()) relayout();
}

void LyricText::paint(QPainter* painter) {
  if (!layout_) return;
  painter->setPen(color_);
  // Steps and offsets are filled at different moments; unless they match in number, the line is
  // drawn whole in the plain colour, which also keeps the index into steps_ in range.
  if (starts_.empty() || steps_.size() != starts_.size()) {
    layout_->draw(painter, QPointF(0, 0));
    return;
  }
  // Each word's glyphs in its own alpha; the words share one layout, so they
  // wrap as the plain line does.
  for (size_t i = 0; i < starts_.size(); ++i) {
    const int from = starts_[i];
    const int to = i + 1 < starts_.size() ? starts_[i + 1] : static_cast<int>(layout_->text().size());
    QColor c = color_;
    // Step 0 gives 0.38 of the colour's own alpha, step 10 gives 0.69 and step 20 all of it.
    c.setAlphaF(static_cast<float>(color_.alphaF() * (0.38 + steps_[i] * 0.62 / 20)));
    painter->setPen(c);
    for (const QGlyphRun& run : layout_->glyphRuns(from, to - from)) painter->drawGlyphRun(QPointF(0, 0), run);
  }
}

}  // namespace vozo::app

#include "moc_lyric_text.cpp"

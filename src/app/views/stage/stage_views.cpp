/*
 * Joins the stage's layout and motion formulas to callers that work with variant maps and
 * milliseconds. flowLine, partitaLine and tiltLine look up a line of the clock, measure its text
 * and return its layout as nested maps. The other calls work out the look at one position; word
 * and row read back keys that shapeMap and partitaLine write, so the names on both sides must stay
 * the same. Times are converted to nanoseconds where the stage functions want them.
 */
#include "app/views/stage/stage_views.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

#include "app/views/stage/stage_clock.h"
#include "app/views/stage/stage_math.h"
#include "app/views/stage/stage_steps.h"
#include "app/views/stage/stage_text.h"
#include "app/views/stage/stage_tilt.h"

namespace vozo::app {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

namespace {

// Rounds to the nearest nanosecond rather than cutting off, so a time that went out through toMs
// doesn't slip down by one on its way back.
nanoseconds fromMs(double ms) { return nanoseconds(static_cast<int64_t>(std::llround(ms * 1e6))); }
double toMs(nanoseconds t) { return static_cast<double>(t.count()) / 1e6; }

// An empty family leaves the application's default font. The size is kept at 1 or more because Qt
// rejects a pixel size of 0 or less.
QFont fontOf(const QString& family, double size, int weight, bool italic = false) {
  QFont f;
  if (!family.isEmpty()) f.setFamily(family);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(italic);
  return f;
}

// The text is trimmed here because the widths are measured on trimmed text too.
QVariantMap shapeMap(const lyrics::Word& w, const stage::wordShape& s, double width) {
  return {{"text", QString::fromStdString(w.Text).trimmed()},
          {"startMs", toMs(w.Start)},
          {"endMs", toMs(w.End)},
          {"x", s.x},
          {"y", s.y},
          {"rotate", s.rotate},
          {"scale", s.scale},
          {"drift", s.drift},
          {"margin", s.margin},
          {"last", s.last},
          {"width", width}};
}

// Null for a missing clock or an index outside the list, which the callers answer with an empty
// map. The pointer refers into the clock's list, so the callers use it only during the call and
// copy what they return.
const lyrics::Line* lineOf(StageClock* clock, int index) {
  if (!clock || index < 0 || index >= clock->lineCount()) return nullptr;
  return &clock->lineList()[static_cast<size_t>(index)];
}

}  // namespace

double StageViews::fontSize(double windowWidth) { return stage::stageFontSize(windowWidth); }

// Japanese is decided by language first, because its kanji share the code ranges tested below with
// Chinese. For other languages a single ideograph in any of the texts is enough to choose the
// Chinese font for all of them.
QString StageViews::family(const QString& lang, const QStringList& texts) {
  if (lang == "ja") return QStringLiteral("Noto Sans CJK JP");
  for (const uint c : texts.join(QString()).toUcs4())
    if ((c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf)) return QStringLiteral("Noto Sans CJK SC");
  return QStringLiteral("Inter");
}

QVariantMap StageViews::flowLine(StageClock* clock, int index, double size, double width, double height,
                                 double windowWidth, double windowHeight, const QString& family) {
  const lyrics::Line* line = lineOf(clock, index);
  if (!line) return {};
  const QFontMetricsF m(fontOf(family, size, 800));
  // The size argument is ignored, since the font metrics already carry it. Widths are rounded up
  // to whole pixels so that a word's box is not narrower than its text.
  auto measure = [&](std::string_view t, double) {
    return std::ceil(m.horizontalAdvance(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).trimmed()));
  };
  const std::vector<stage::wordShape> shapes = stage::stageShapes(*line, size, measure);
  std::vector<double> widths, margins;
  // shapes, widths and margins share the index of the line's words; the loop that fills the maps
  // relies on this.
  for (size_t i = 0; i < shapes.size(); ++i) {
    widths.push_back(measure(line->Words[i].Text, size));
    margins.push_back(shapes[i].margin);
  }
  const double itemHeight = std::ceil(m.height());
  const stage::flowPlacement place = stage::flowPlacementAt(line->At);
  // A tenth of the window stays free on both sides: a window and item 1000 wide leave 800 for the
  // layout. The layout counts from the inside of that space, so pad is added again to each word's
  // left.
  const double pad = 0.1 * windowWidth;
  const std::vector<stage::placed> at =
      stage::flowLayout(widths, margins, itemHeight, std::max(1.0, width - 2 * pad), height, place.words);
  QVariantList words;
  for (size_t i = 0; i < shapes.size(); ++i) {
    QVariantMap w = shapeMap(line->Words[i], shapes[i], widths[i]);
    w["left"] = std::round(pad + at[i].x);
    // drop is a fraction of the window's height, while the laid-out y is already in pixels.
    w["top"] = std::round(at[i].y + place.drop * windowHeight);
    words.push_back(w);
  }
  return {{"words", words}, {"height", itemHeight}};
}

QVariantMap StageViews::partitaLine(StageClock* clock, int index, double fontSize, double windowHeight,
                                    const QString& family) {
  const lyrics::Line* line = lineOf(clock, index);
  if (!line) return {};
  // Long lines get a smaller type, so the metrics must use this size and not the fontSize passed
  // in.
  const double size = stage::stepsSize(*line, fontSize);
  const QFontMetricsF m(fontOf(family, size, 800));
  const std::vector<stage::partitaRow> rows = stage::partitaRows(*line, windowHeight);
  QVariantList out;
  for (size_t r = 0; r < rows.size(); ++r) {
    const stage::partitaRow& row = rows[r];
    // A view into the line's words, not a copy; from and to are word indices, not unit indices.
    const std::span<const lyrics::Word> words(line->Words.data() + row.from, static_cast<size_t>(row.to - row.from));
    std::vector<double> widths;
    for (const lyrics::Word& w : words) widths.push_back(std::ceil(m.horizontalAdvance(QString::fromStdString(w.Text).trimmed())));
    const bool lastRow = r + 1 == rows.size();
    const std::vector<stage::wordShape> shapes = stage::partitaShapes(words, widths, size, row.scale, lastRow);
    QVariantList ws;
    for (size_t j = 0; j < words.size(); ++j) ws.push_back(shapeMap(words[j], shapes[j], widths[j]));
    // row() later needs x, left and the times inside words from this map; the other entries are
    // not read there.
    out.push_back(QVariantMap{{"from", row.from},
                              {"to", row.to},
                              {"x", row.x},
                              {"y", row.y},
                              {"scale", row.scale},
                              {"left", row.left},
                              {"words", ws}});
  }
  return {{"size", size}, {"rows", out}, {"height", std::ceil(m.height())}};
}

QVariantMap StageViews::tiltLine(StageClock* clock, int index, double windowWidth, const QString& family) {
  const lyrics::Line* line = lineOf(clock, index);
  if (!line) return {};
  const double size = stage::tiltSize(windowWidth);
  const double budget = 0.85 * windowWidth;
  // Tracking is added for every code point: 10 lean letters at size 60 add 10 × 60 × 0.15 = 90
  // pixels. A lean part is measured in its own weight and italic, so the same words can differ in
  // width between the two styles.
  auto partWidth = [&](const stage::tiltPart& p, double at) {
    const stage::tiltStyle st = stage::tiltStyleOf(p.lean);
    QString text;
    for (int i = p.from; i < p.to; ++i) text += QString::fromStdString(line->Words[static_cast<size_t>(i)].Text);
    text = text.trimmed();
    const QFontMetricsF m(fontOf(family, at, st.weight, st.italic));
    return m.horizontalAdvance(text) + static_cast<double>(text.toUcs4().size()) * at * st.tracking;
  };
  // tiltParts calls this for its trial cuts, at the full size. One part over the budget is enough
  // to ask for another cut.
  const std::vector<stage::tiltPart> parts = stage::tiltParts(*line, [&](std::span<const stage::tiltPart> ps) {
    for (const stage::tiltPart& p : ps)
      if (partWidth(p, size) > budget) return false;
    return true;
  });
  // The parts can still be too wide when no further cut was allowed, so the widest one decides how
  // far the whole line shrinks.
  double widest = 0;
  for (const stage::tiltPart& p : parts) widest = std::max(widest, partWidth(p, size));
  const double shrunk = stage::tiltShrunk(size, widest, windowWidth);
  QVariantList out;
  for (size_t k = 0; k < parts.size(); ++k) {
    const stage::tiltPart& p = parts[k];
    const stage::tiltStyle st = stage::tiltStyleOf(p.lean);
    // The tail is enlarged from the shrunk size, so it keeps its ratio to the other parts.
    const double glyph = p.tail && !p.lean ? 1.18 * shrunk : shrunk;
    const bool lastPart = k + 1 == parts.size();
    QVariantList words;
    // g runs on through all words of the part, so the fade and the zig-zag don't start again at
    // each word. The words "ab" and "c" get 0, 1 and 2.
    int g = 0;
    for (int i = p.from; i < p.to; ++i) {
      const lyrics::Word& w = line->Words[static_cast<size_t>(i)];
      std::u32string t = stage::codePoints(w.Text);
      // Noted before the white space is removed, because it becomes the spacer after this word.
      // The last word of a part gets no spacer.
      const bool trailing = !t.empty() && stage::isSpace(t.back());
      while (!t.empty() && stage::isSpace(t.back())) t.pop_back();
      // The time is shared among the characters left after trimming the end, with any spaces
      // inside the word counted.
      const nanoseconds step = stage::letterStep(w.Start, w.End, static_cast<int>(t.size()));
      QVariantList letters;
      for (size_t l = 0; l < t.size(); ++l) {
        const bool space = stage::isSpace(t[l]);
        // l counts spaces and g does not: for " ab" l is 0, 1, 2 and g is -1, 0, 1. l gives the
        // letter's time within the word, g its place in the part's stagger.
        letters.push_back(QVariantMap{{"ch", QString::fromUcs4(&t[l], 1)},
                                      {"l", static_cast<int>(l)},
                                      {"g", space ? -1 : g},
                                      {"space", space}});
        if (!space) ++g;
      }
      words.push_back(QVariantMap{{"startMs", toMs(w.Start)},
                                  {"endMs", toMs(w.End)},
                                  {"stepMs", toMs(step)},
                                  {"swell", stage::swellLength(step)},
                                  {"spark", !t.empty() && !stage::isSpace(t.front())},
                                  {"last", i + 1 == p.to && lastPart},
                                  {"letters", letters},
                                  {"spacer", trailing && i + 1 < p.to}});
    }
    // tracking and wordSpace become pixels of this part's own glyph size, so a tail is spaced
    // wider too; lineHeight stays a factor.
    out.push_back(QVariantMap{{"lean", p.lean},
                              {"tail", p.tail},
                              {"glyph", glyph},
                              {"first", toMs(line->Words[static_cast<size_t>(p.from)].Start)},
                              {"weight", st.weight},
                              {"italic", st.italic},
                              {"tracking", st.tracking * glyph},
                              {"wordSpace", st.wordSpace * glyph},
                              {"lineHeight", st.lineHeight},
                              {"words", words}});
  }
  return {{"size", shrunk}, {"parts", out}};
}

// A key missing from the map reads as 0, and that includes the scale.
QVariantMap StageViews::word(double startMs, double endMs, double posMs, const QVariantMap& shape) {
  stage::wordShape s;
  s.x = shape.value("x").toFloat();
  s.y = shape.value("y").toFloat();
  s.rotate = shape.value("rotate").toFloat();
  s.scale = shape.value("scale").toFloat();
  s.drift = shape.value("drift").toFloat();
  const stage::wordVisual v = stage::evalStageWord(fromMs(startMs), fromMs(endMs), fromMs(posMs), s);
  return {{"x", v.x}, {"y", v.y}, {"scale", v.scale}, {"rotate", v.rotate}, {"opacity", v.opacity},
          {"blur", v.blur}, {"glow", v.glow}, {"alpha", v.alpha}};
}

// Rebuilds just what rowVis uses: the row's x and side, and the words' times. The texts stay
// empty, and a row without words gives an empty map.
QVariantMap StageViews::row(const QVariantMap& row, double posMs) {
  stage::partitaRow r;
  r.x = row.value("x").toFloat();
  r.left = row.value("left").toBool();
  const QVariantList ws = row.value("words").toList();
  if (ws.isEmpty()) return {};
  std::vector<lyrics::Word> words;
  for (const QVariant& v : ws) {
    const QVariantMap w = v.toMap();
    words.push_back({{}, fromMs(w.value("startMs").toDouble()), fromMs(w.value("endMs").toDouble())});
  }
  const stage::rowVisual v = stage::rowVis(r, words, fromMs(posMs));
  return {{"x", v.x}, {"scale", v.scale}, {"opacity", v.opacity}, {"guide", v.guide}, {"alpha", v.alpha},
          {"glow", v.glow}};
}

// The clock runs 0.25 s ahead, so the part is already partly revealed when its first word starts:
// for a lean part, 1 - (1 - 0.25 / 0.6)² is about 0.66.
double StageViews::partReveal(double posMs, double firstMs, bool lean) {
  return stage::partReveal((posMs - firstMs) / 1000 + 0.25, lean);
}

// Needs the same 0.25 s lead as partReveal, or letters and part would drift apart.
double StageViews::letterOpacity(double posMs, double firstMs, int g, bool lean) {
  return stage::letterOpacity((posMs - firstMs) / 1000 + 0.25, g, lean);
}

// Letter 3 of a word starting at 1000 ms with steps of 200 ms has its moment at 1600 ms; before
// that the swell is 0. The swell length is in seconds, unlike the other times here.
double StageViews::letterSwell(double posMs, double startMs, double stepMs, int l, double swell) {
  return stage::letterSwell((posMs - (startMs + stepMs * l)) / 1000, swell);
}

double StageViews::zigZag(double glyph, double opacity, int g) { return stage::zigZag(glyph, opacity, g); }

double StageViews::dotAlpha(int dot, double posMs, double from, double to) {
  return stage::interludeAlpha(dot, fromMs(posMs), fromMs(from), fromMs(to));
}

double StageViews::pulse(double posMs) { return stage::interludePulse(fromMs(posMs)); }

double StageViews::blurRadius(double blur) { return stage::blurRadius(blur); }

}  // namespace vozo::app

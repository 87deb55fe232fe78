// What the stage's QML reads: the layouts of a line in each style, made
// once per line view with the fonts measured here, and the moving values
// of words, rows, letters and dots at a position. Stateless; UI thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

class StageClock;

class StageViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit StageViews(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE static double fontSize(double windowWidth);
  // The family a line is set in: Japanese and Chinese lines in their CJK
  // faces, others in the default.
  Q_INVOKABLE static QString family(const QString& lang, const QStringList& texts);

  // A Flow line: {words: [{text, startMs, endMs, x, y, rotate, scale, drift,
  // last, left, top, width}], height}, the words placed in the stage of
  // width × height, padded and moved by fractions of the window's size.
  Q_INVOKABLE static QVariantMap flowLine(vozo::app::StageClock* clock, int index, double size, double width,
                                          double height, double windowWidth, double windowHeight,
                                          const QString& family);
  // A Steps line: {size, rows: [{x, y, scale, left, first, lastStart,
  // lastEnd, last, words: [... as above, margin]}]}.
  Q_INVOKABLE static QVariantMap partitaLine(vozo::app::StageClock* clock, int index, double fontSize,
                                             double windowHeight, const QString& family);
  // A Tilt line: {size, parts: [{lean, tail, last, glyph, first, weight,
  // italic, tracking, wordSpace, lineHeight, words: [{startMs, endMs,
  // stepMs, swell, spark, last, letters: [{ch, l, g, space}], spacer}]}]}.
  Q_INVOKABLE static QVariantMap tiltLine(vozo::app::StageClock* clock, int index, double windowWidth,
                                          const QString& family);

  // A word at a position: {x, y, scale, rotate, opacity, blur, glow, alpha}.
  Q_INVOKABLE static QVariantMap word(double startMs, double endMs, double posMs, const QVariantMap& shape);
  // A Steps row at a position: {x, scale, opacity, guide, alpha, glow}.
  Q_INVOKABLE static QVariantMap row(const QVariantMap& row, double posMs);
  Q_INVOKABLE static double partReveal(double posMs, double firstMs, bool lean);
  Q_INVOKABLE static double letterOpacity(double posMs, double firstMs, int g, bool lean);
  Q_INVOKABLE static double letterSwell(double posMs, double startMs, double stepMs, int l, double swell);
  Q_INVOKABLE static double zigZag(double glyph, double opacity, int g);
  Q_INVOKABLE static double dotAlpha(int dot, double posMs, double from, double to);
  Q_INVOKABLE static double pulse(double posMs);
  Q_INVOKABLE static double blurRadius(double blur);
};

}  // namespace vozo::app

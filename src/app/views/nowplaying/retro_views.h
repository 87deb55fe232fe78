// The retro players shown in the now-playing cover's place: a turntable whose
// label is the cover and whose tonearm crosses the record as the song plays,
// and a cassette whose tape winds from reel to reel. The rendered deck and
// shell are textures the scene graph scales; only what moves is painted, at
// the frame clock's 30 a second while playing and not at all while paused.
// RetroPlayer.qml puts the pieces together. UI thread only, except paint().
#pragma once

#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/artwork/art_cache.h"
#include "app/core/view_timer.h"

namespace vozo::app {

// What a paint needs of the player, read on the UI thread.
struct retroPlayhead {
  double position = 0;  // seconds
  double duration = 0;  // seconds, 0 when unknown
  bool playing = false;
};

// The player choice for a style, as QML reads it: "turntable", "cassette"
// or "" for the plain cover.
class RetroStyle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit RetroStyle(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE QString playerFor(const QString& style) const;
};

// One of the rendered pictures ("deck", "cassette") as a texture made once
// per window and scaled by the scene graph with mipmaps.
class RetroPicture : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY pictureChanged)

 public:
  explicit RetroPicture(QQuickItem* parent = nullptr);
  QString picture() const { return picture_; }
  void setPicture(const QString& p);

 Q_SIGNALS:
  void pictureChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

 private:
  QString picture_;
  QImage image_;
};

// A player's drop shadow: (0, 30), blur 60, spread −12, black at 60 %, under
// a rounded box inset by `margin` from this item's edges. Blurred once per
// size; the scene graph keeps the texture.
class RetroShadow : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
  Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY shapeChanged)

 public:
  explicit RetroShadow(QQuickItem* parent = nullptr);
  qreal radius() const { return radius_; }
  void setRadius(qreal r);
  qreal margin() const { return margin_; }
  void setMargin(qreal m);
  void paint(QPainter* p) override;
  // Blurs so far (tests).
  int blurs = 0;

 Q_SIGNALS:
  void shapeChanged();

 private:
  qreal radius_ = 0, margin_ = 130;
  QImage blurred_;
  QSizeF blurredFor_;
  qreal blurredRadius_ = -1;
};

// What the two players share: the cover through the artwork cache, the
// tint, the player's playhead taken at each frame, the frame clock.
class RetroLayer : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS  // the players below are known to QML through it
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
  Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)

 public:
  explicit RetroLayer(QQuickItem* parent = nullptr);
  QString address() const { return address_; }
  void setAddress(const QString& a);
  QColor tint() const { return tint_; }
  void setTint(const QColor& c);

  // Paints so far (tests, benchmarks).
  int paints = 0;
  // Test hooks: the playhead and reduced motion as read for a frame.
  std::function<retroPlayhead()> playhead;
  std::function<bool()> reducedMotion;
  // The cover picture, once it has arrived; null without one.
  const QImage& cover() const { return cover_; }

 Q_SIGNALS:
  void addressChanged();
  void tintChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  // The cover scaled to cover a square of `side` device pixels, made once
  // per side and picture.
  const QImage& coverAt(int side);
  // The turn of the moment and, while playing without reduced motion, the
  // next frame asked for.
  double spinning(double degreesPerSecond);
  double dpr() const;

  // The frame's inputs, taken on the UI thread while it is blocked.
  retroPlayhead frame_;
  bool reduced_ = false;
  QColor frameTint_;
  QImage frameCover_;

 private:
  void watchArt();
  QString address_;
  QColor tint_{120, 120, 130};
  QImage cover_;
  QImage coverScaled_;
  qint64 coverScaledKey_ = 0;
  int coverScaledSide_ = 0;
  int artTicket_ = 0;
  ViewTimer next_{[this] { update(); }};
};

// The turntable's moving parts over its deck: the turning label, gloss and
// edge, spindle, lamp, tonearm and its shadow, captions and speed light.
class TurntableLayer : public vozo::app::RetroLayer {
  Q_OBJECT
  QML_ELEMENT
  // The playing spring: 1 while playing, 0 stopped, moving between.
  Q_PROPERTY(qreal v READ v WRITE setV NOTIFY vChanged)

 public:
  explicit TurntableLayer(QQuickItem* parent = nullptr);
  qreal v() const { return v_; }
  void setV(qreal v);
  void paint(QPainter* p) override;

  // Times the captions were shaped (tests).
  int captionShapes = 0;
  // What the last paint drew (tests): the label's turn and the tonearm's.
  double labelAngle = 0, armAngle = 0;
  bool speedLit = false;

 Q_SIGNALS:
  void vChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  void prepare(double w);
  qreal v_ = 0;
  qreal frameV_ = 0;
  // Scaled once per width.
  double preparedFor_ = -1;
  QImage arm_, armShadow_;
  QStaticText start_, s33_, s45_;
  QFont startFont_, speedFont_;
};

// The cassette's moving parts: beneath the shell (`over` false, an item over
// the tape window only) the window backing, the tape packs and the turning
// hubs; over it (`over` true) the label band and the cover square, which
// change only with the cover and the tint.
class CassetteLayer : public vozo::app::RetroLayer {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool over READ over WRITE setOver NOTIFY overChanged)
  // The cassette's width: this item may be only the tape window.
  Q_PROPERTY(qreal unit READ unit WRITE setUnit NOTIFY overChanged)

 public:
  explicit CassetteLayer(QQuickItem* parent = nullptr);
  bool over() const { return over_; }
  void setOver(bool o);
  qreal unit() const { return unit_; }
  void setUnit(qreal u);
  void paint(QPainter* p) override;

  // What the last paint drew (tests): the hubs' turn and the packs' radii
  // in cassette widths.
  double hubAngle = 0, leftPack = 0, rightPack = 0;

 Q_SIGNALS:
  void overChanged();

 private:
  void paintUnder(QPainter& p, double w);
  void paintOver(QPainter& p, double w);
  bool over_ = false;
  qreal unit_ = 0;
  double preparedFor_ = -1;
  QImage hub_;
};

}  // namespace vozo::app

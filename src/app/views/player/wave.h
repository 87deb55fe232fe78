// The player bar's waveform strip: bar heights made from a hash of the
// track (not from the audio), so that each track keeps its own pattern, and
// the painter of the strip, which is the bar's seek slider.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <vector>

#include "app/core/view_timer.h"
#include "app/views/player/scrub.h"
#include "app/views/player/scrubber_item.h"

namespace vozo::app {

// n heights in 0.12 … 1 for the key ("vozo" when empty).
std::vector<float> waveformHeights(const QByteArray& key, int n);

struct waveBar {
  QRectF r;
  QColor colour;
};
// The bars of the strip in the box, as many as fit: c is the play head's
// offset, hx the pointer's, which colours only while hovering is true.
std::vector<waveBar> waveBars(const std::vector<float>& heights, const QRectF& box, double c, double hx,
                              bool hovering);

class WaveItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vozo::app::ScrubState* state READ state WRITE setState NOTIFY changed)
  // The pointer over the strip as a fraction of its width; −1 when away.
  Q_PROPERTY(double fraction MEMBER fraction_ NOTIFY changed)
  Q_PROPERTY(bool covered MEMBER covered_ NOTIFY changed)
  Q_PROPERTY(bool expanded MEMBER expanded_ NOTIFY changed)

 public:
  explicit WaveItem(QQuickItem* parent = nullptr);

  ScrubState* state() const { return state_; }
  void setState(ScrubState* s);

  // Test and benchmark hooks, as the scrubber's: the player read with the
  // track's key, and the frame request.
  void setPlayer(player::Player* p) { player_ = p; }
  std::function<std::pair<playerFeed, QByteArray>()> source;
  std::function<void(std::chrono::nanoseconds)> requestFrame;
  // How often the heights were worked out.
  int heightRuns = 0;

  void paint(QPainter* painter) override;
  // Frames painted on screen (benchmarks).
  int paints = 0;
  void paintBox(QPainter& p, const QRectF& box);

 Q_SIGNALS:
  void changed();

 private:
  std::pair<playerFeed, QByteArray> read() const;
  // The device pixel column of the player's play head, and the one painted.
  int headColumn() const;
  int paintedColumn_ = -2;
  QPointer<ScrubState> state_;
  player::Player* player_ = nullptr;
  double fraction_ = -1;
  bool covered_ = false, expanded_ = true;
  QByteArray cacheKey_;
  int cacheN_ = -1;
  std::vector<float> heights_;
  ViewTimer next_{[this] { update(); }};
};

}  // namespace vozo::app

// The now-playing view's measures: the sizes of the standard layout, the
// rectangle it grows from, and the poses of its opening motions. Pure
// functions of the window size and the open progress.
#pragma once

#include <QRectF>

namespace vozo::app {

// The cover's side S and the cover column's width C for a window.
double npCoverSize(double w, double h);
double npColumnWidth(double w, double h);
// The side padding of the content and the left edge of the tab row.
double npSideX(double w);

// The rectangle the view grows from: the bar cover's, else where the bar
// puts its cover by construction.
QRectF npFromRect(const QRectF& from, double w, double h);

// The corner radius of an element of size s resting at r, while the view
// opens from the bar cover of width fromW (t: open progress).
double npRadiusAt(double r, double s, double t, bool still, double fromW);

// The staggered rise of level i at progress t: opacity, and the drop in px.
struct risePose {
  double opacity = 1;
  double drop = 0;
};
risePose npRiseAt(int level, double t, bool still);

// The morph of an element laid out at `own` (window coordinates) from the
// rectangle `from`: a move, then a scale about the element's top left.
struct morphPose {
  double dx = 0, dy = 0;
  double scale = 1;
};
morphPose npMorphAt(const QRectF& own, const QRectF& from, double t, bool still);

// The layer's clip in morph mode: insets from the window edges and the
// corner radius; none when fully open and not pulled.
struct clipInsets {
  bool on = false;
  double top = 0, right = 0, bottom = 0, left = 0;
  double radius = 0;
};
clipInsets npClipAt(const QRectF& from, double w, double h, double t, double shift);

// s²(3 − 2s) of s clamped to 0 … 1.
double smoothStep(double s);

}  // namespace vozo::app

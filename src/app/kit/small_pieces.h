// Small shared pieces of the kit: the minutes-and-seconds text of a
// duration, the greeting of the home page, the smoothed level bars and the
// program's own picture.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/artwork/bar_state.h"
#include "music/music.h"

class QPainter;

namespace vozo::app::kit {

// "m:ss" of a duration rounded to whole seconds; negative durations are 0:00
// and minutes go on past 59.
std::string clock(std::chrono::duration<double> d);

// The greeting for the hour of t in its own time zone, translated.
std::string greeting(const QDateTime& t);

// "12 songs · owner": the song count (when above 0) and the owner (when
// not empty), joined by a middle dot; empty for neither.
std::string playlistLine(const music::Playlist& p);

// The smoothed level bands (see artwork/bar_state.h), for the kit's painters.
using app::barState;

// The rectangles of n bars (1 … 24) laid into x, y, w, h: centred
// vertically, at least minH high. Any other n gives none.
std::vector<QRectF> barRects(const barState& bars, int n, double x, double y, double w, double h, double minH);
// Paints those bars as rounded rectangles in colour.
void drawBars(QPainter& painter, const barState& bars, int n, double x, double y, double w, double h, double minH,
              const QColor& colour);

// The program's own picture, decoded once; a null image when it cannot be.
const QImage& vozoAvatar();

}  // namespace vozo::app::kit

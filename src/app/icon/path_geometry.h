// The small path toolkit of the icon set: reading SVG path data into
// segments, the number format of every number written back into a path,
// rewriting a path with geometry scales about a pivot, and measuring a
// path's length and bounds. Only the commands the icon set uses are
// measured; curves are read, rewritten and bounded but never measured.
// Everything here is a pure function, safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "music/result.h"

namespace vozo::app::icon {

// One path command with its numbers.
struct pathSegment {
  char command = 0;       // the letter as written: upper case absolute, lower case relative
  bool isExplicit = true;  // false when the segment repeats the previous command without its letter
  std::vector<double> args;

  friend bool operator==(const pathSegment&, const pathSegment&) = default;
};

// How many numbers a command letter takes; 0 for Z and for unknown letters.
int argCount(char command);

// Reads path data. Fails with "invalid path command C in "d"" when numbers
// come before any command, after a Z, or fall short of the command's count.
Result<std::vector<pathSegment>> readPath(std::string_view d);

// v rounded to thousandths, halves away from zero, negative zero made 0.
double roundSVG(double v);
// Appends v rounded by roundSVG as the shortest decimal that reads back the
// same, never with an exponent; a number that is not finite is written 0 so
// the path text stays well formed.
void appendSVGNumber(std::string& text, double v);

// Geometry scales about a pivot: they move the path's coordinates, so the
// strokes drawn along it keep their width.
struct bend {
  double gx = 1;
  double gy = 1;
  double px = 12;
  double py = 12;
};

// Appends the path with the bend applied; a mirrored bend flips arcs' sweep.
void writeBend(std::string& text, const std::vector<pathSegment>& segments, const bend& b);

// The length of a path of M, L, H, V, A and Z; other commands fail with
// "unsupported outline draw command C".
Result<double> pathLength(const std::vector<pathSegment>& segments);

// The length of one elliptical arc given its seven numbers and start − end.
double arcLength(const std::vector<double>& args, double dx, double dy);

// Widens the box [minX, maxX] × [minY, maxY] by the path's points, control
// points included.
void pathBounds(const std::vector<pathSegment>& segments, double& minX, double& minY, double& maxX,
                double& maxY);

}  // namespace vozo::app::icon

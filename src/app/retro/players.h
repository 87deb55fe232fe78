// The numbers behind the two retro players: how far the record and the reels
// have turned, how much of the song has played, where the tonearm points and
// how much tape each reel holds. Worked out afresh for every paint from the
// player's position and duration, so a pause, a seek or a new song needs no
// state of its own. Pure functions, safe from any thread.
#pragma once

#include <string_view>

namespace vozo::app::retro {

// Turning speeds, in degrees a second: 33⅓ turns a minute for the record,
// a slower turn for the cassette's hubs.
inline constexpr double kRecordDegreesPerSecond = 200;
inline constexpr double kHubDegreesPerSecond = 150;

// The angle at a playback position, in [0, 360): a function of the position
// rather than of the clock, so it holds while paused and jumps with a seek.
// 0 when the user asked for reduced motion.
double spinAngle(double positionSeconds, double degreesPerSecond, bool reducedMotion);

// The part of the song played, clamped to [0, 1]; 0 without a duration.
double playedFraction(double positionSeconds, double durationSeconds);

// The tonearm's turn in degrees about its pivot: at the groove for the
// played fraction when v is 1, on its rest when v is 0, and in between while
// the playing spring v moves.
double tonearmDegrees(double played, double v);
// The tonearm's rest, in degrees.
double tonearmRestDegrees();

// The radius of a reel's pack of tape holding `fraction` of the tape, in
// cassette widths: the pack's area grows in step with the tape it holds,
// from the bare hub to a full pack.
inline constexpr double kBareHub = 0.055;
inline constexpr double kFullPack = 0.19;
double tapePackRadius(double fraction);

// What the now-playing cover shows for a player style.
enum class playerKind { cover, turntable, cassette };
playerKind playerFor(std::string_view style);

}  // namespace vozo::app::retro

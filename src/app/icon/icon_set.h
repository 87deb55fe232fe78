// The embedded icon set Vezuv: 64 SVG icons compiled into the program under
// svg/ and svg/outline/, looked up by name ("heart", "outline/heart"). Every
// lookup of one name gives the same shared value, so an icon can be told by
// its identity. The table is built on the first lookup, from any thread,
// exactly once, and never changes afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/icon/svg.h"
#include "music/result.h"

namespace vozo::app::icon {

// The icon of that name. An unknown name is a programming error: the
// program stops with "unknown Vezuv icon "name"".
SvgRef Must(std::string_view name);
SvgRef Solid(std::string_view name);
// The outline variant: Must("outline/" + name).
SvgRef Outline(std::string_view name);
// The icon of that name, or none, for names that come from data.
SvgRef Find(std::string_view name);

// Reads and parses one embedded file, path relative to the set ("svg/heart.svg").
Result<SvgRef> parse(std::string_view path);

// A drawing kept beside the set rather than in it: the trash can (a lid, a
// bin with rounded bottom corners and a handle with rounded top corners).
extern const char* const trashDrawing;

// Every name of the set, in name order.
std::vector<std::string> Names();

}  // namespace vozo::app::icon

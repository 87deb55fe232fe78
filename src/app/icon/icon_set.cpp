/*
 * Loads the embedded SVG files into one table and hands out shared drawings by name. The first
 * lookup walks the resource folder and parses every file in it, so a broken icon stops the program
 * then, even if another one was asked for. Find reports a missing name as null, while Must and its
 * two variants stop the program.
 */
#include "app/icon/icon_set.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/icon/fatal.h"
#include "music/format.h"

namespace vozo::app::icon {
namespace {

// The set lives in the program's resources under this folder.
const QString root = QStringLiteral(":/vezuv/");

using table = std::map<std::string, SvgRef, std::less<>>;

// Depth first, in name order; folders are walked into, never entered.
Error walk(const QString& folder, table& out) {
  // Paths are kept relative to the set, because parse puts the resource root in front again.
  QDir dir(root + folder);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    QString path = folder + "/" + entry.fileName();
    if (entry.isDir()) {
      if (Error err = walk(path, out)) return err;
      continue;
    }
    // The first file that fails ends the walk, and names turns that error into a stop.
    Result<SvgRef> svg = parse(path.toStdString());
    if (!svg) return svg.error();
    // Cutting four characters relies on the walk having started at "svg": svg/outline/heart.svg
    // gives outline/heart.
    QString name = path.mid(4);  // "svg/"
    if (name.endsWith(".svg")) name.chop(4);
    out.emplace(name.toStdString(), *svg);
  }
  return {};
}

const table& names() {
  static const table built = [] {
    table t;
    if (Error err = walk("svg", t)) stop(err.Message());
    return t;
  }();
  return built;
}

}  // namespace

const char* const trashDrawing =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" )~"
    R"~(stroke="currentColor" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round">)~"
    R"~(<path d="M3 6H21M5 6V20A2 2 0 0 0 7 22H17A2 2 0 0 0 19 20V6M8 6V4A2 2 0 0 1 10 2H14A2 2 0 0 1 16 4V6"/>)~"
    R"~(</svg>)~";

// Reads the file anew on each call and does not consult the table, so its result is not the shared
// drawing that Find returns.
Result<SvgRef> parse(std::string_view path) {
  QFile file(root + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!file.open(QIODevice::ReadOnly)) return Errorf("open %s: %s", path, file.errorString().toStdString());
  Result<SvgRef> svg = Svg::parse(file.readAll());
  if (!svg) return Errorf("parse Vezuv icon %s: %w", path, svg.error());
  return *svg;
}

SvgRef Find(std::string_view name) {
  const table& t = names();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second;
}

SvgRef Must(std::string_view name) {
  SvgRef svg = Find(name);
  if (!svg) stop(Sprintf("unknown Vezuv icon %q", name));
  return svg;
}

SvgRef Solid(std::string_view name) { return Must(name); }

SvgRef Outline(std::string_view name) { return Must("outline/" + std::string(name)); }

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const auto& entry : names()) out.push_back(entry.first);
  return out;
}

}  // namespace vozo::app::icon

/*
 * Window places are kept as one JSON object keyed by window name. restore looks a name up and
 * applies its entry. save reads the object again, replaces one entry and writes the whole back, so
 * what other windows stored survives. A file that cannot be read or decoded counts as empty.
 */
#include "app/core/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <map>

#include "music/files.h"
#include "music/json.h"
#include "music/log.h"

namespace vozo::app::placement {

namespace {

struct place {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
};

constexpr auto JsonFields(const place*) {
  return std::make_tuple(json::Field("x", &place::x), json::Field("y", &place::y),
                         json::Field("width", &place::width), json::Field("height", &place::height),
                         json::Field("maximized", &place::maximized));
}

std::map<std::string, place> readAll(const std::filesystem::path& file) {
  std::map<std::string, place> all;
  Result<std::string> text = readFile(file);
  if (text) {
    // Whatever a failed decode has already put in the map is dropped, so callers see a complete
    // table or an empty one.
    if (json::Unmarshal(*text, all)) all.clear();
  }
  return all;
}

}  // namespace

void restore(QWindow& window, const std::filesystem::path& file, const std::string& name) {
  const auto all = readAll(file);
  const auto it = all.find(name);
  if (it == all.end()) return;
  const place& p = it->second;
  // Fields missing from an entry stay 0, so a partial entry normally ends here too, before the
  // maximized flag is looked at.
  if (p.width < window.minimumWidth() || p.height < window.minimumHeight()) return;
  const QRect want(p.x, p.y, p.width, p.height);
  bool seen = false;
  // Touching one screen's free area by any part is enough; otherwise just the size is used.
  for (QScreen* s : QGuiApplication::screens()) seen = seen || s->availableGeometry().intersects(want);
  if (seen) window.setGeometry(want);
  else window.resize(p.width, p.height);
  if (p.maximized) window.setWindowState(Qt::WindowMaximized);
}

void save(const QWindow& window, const std::filesystem::path& file, const std::string& name) {
  auto all = readAll(file);
  const QRect g = window.geometry();
  all[name] = place{g.x(), g.y(), g.width(), g.height(), (window.windowStates() & Qt::WindowMaximized) != 0};
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (Error err = writeAtomic(file, json::MarshalIndent(all, "  "), 0600)) log::Printf("app: saving window place: %v", err);
}

}  // namespace vozo::app::placement

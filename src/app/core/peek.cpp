/*
 * Keeps the drawer's state and moves it between targets. Each navigation step builds a whole new
 * state and hands it to one setter, which compares it with the old one, installs it and sends the
 * signals. Opening and drilling first check the request against the enabled libraries, while going
 * back reuses a remembered target. The new state is installed before the page load is started, so
 * whatever asks during the load which target is shown already gets the new one.
 */
#include "app/core/peek.h"

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/core/shell.h"

namespace vozo::app {

bool peekEqual(const peekState& a, const peekState& b) {
  return a.open == b.open && a.current == b.current && a.history == b.history;
}

Peek::Peek(App& app) : QObject(&app), app_(app) {}

// Joins the parts with newlines, for example "lib", "album", "42" and "1" for an album drilled to
// from one other target. The depth makes drilling from a target to itself a new key. Title and
// image are left out, so a change in those alone does not send bodyKeyChanged.
QString Peek::bodyKey() const {
  const peekTarget& t = state_.current;
  return QString::fromStdString(t.sourceID + '\n' + t.kind + '\n' + t.id + '\n' + std::to_string(state_.depth()));
}

Library* Peek::resolve(const std::string& sourceID, bool fallback) const {
  for (Library* lib : app_.sources()->libs()) {
    if (lib->id == sourceID) return lib;
  }
  return fallback ? app_.sources()->current() : nullptr;
}

Library* Peek::valid(const QString& sourceID, const QString& kind, const QString& id) const {
  if (id.isEmpty() || (kind != "artist" && kind != "album")) return nullptr;
  Library* lib = resolve(sourceID.toStdString(), true);
  if (!lib || !lib->can(kind.toStdString())) return nullptr;
  return lib;
}

// The old key and open flag must be read before the move overwrites them, and the signals go out
// after it, so handlers read the new state. Closing leaves the key as it was and sends only
// changed and openChanged.
void Peek::store(peekState next) {
  if (peekEqual(state_, next)) return;
  const bool wasOpen = state_.open;
  const QString key = bodyKey();
  state_ = std::move(next);
  Q_EMIT changed();
  if (wasOpen != state_.open) Q_EMIT openChanged();
  if (key != bodyKey()) Q_EMIT bodyKeyChanged();
}

void Peek::openPeek(const QString& sourceID, const QString& kind, const QString& id, const QString& title,
                    const QString& image) {
  Library* lib = valid(sourceID, kind, id);
  if (!lib) return;
  app_.shell()->setAccountOpen(false);
  app_.shell()->setSearchOpen(false);
  peekState next;
  next.open = true;
  // Holds lib->id and not the sourceID passed in, because an unknown id resolves to the current
  // library.
  next.current = {lib->id, kind.toStdString(), id.toStdString(), title.toStdString(), image.toStdString()};
  store(std::move(next));
  loadPeekTarget(lib, kind.toStdString(), id.toStdString());
}

void Peek::drillPeek(const QString& sourceID, const QString& kind, const QString& id, const QString& title,
                     const QString& image) {
  Library* lib = valid(sourceID, kind, id);
  if (!lib) return;
  peekState next;
  next.open = true;
  next.history = state_.history;
  next.history.push_back(state_.current);
  next.current = {lib->id, kind.toStdString(), id.toStdString(), title.toStdString(), image.toStdString()};
  store(std::move(next));
  loadPeekTarget(lib, kind.toStdString(), id.toStdString());
}

void Peek::popPeek() {
  if (!state_.open) return;
  if (state_.history.empty()) {
    closePeek();
    return;
  }
  peekState next;
  next.open = true;
  next.current = state_.history.back();
  next.history.assign(state_.history.begin(), state_.history.end() - 1);
  // Copied because next is moved away on the following line.
  const peekTarget target = next.current;
  store(std::move(next));
  // A source disabled meanwhile is not swapped for the current one.
  if (Library* lib = resolve(target.sourceID, false)) loadPeekTarget(lib, target.kind, target.id);
}

void Peek::closePeek() {
  if (!state_.open) return;
  peekState next = state_;
  next.open = false;
  store(std::move(next));
}

void Peek::loadPeekTarget(Library* lib, const std::string& kind, const std::string& id) {
  if (!lib || id.empty()) return;
  if (kind == "artist") app_.libraryPages()->loadArtist(lib, id);
  else app_.libraryPages()->loadAlbum(lib, id);
}

std::string Peek::shownIn(const Library* lib, const std::string& kind) const {
  if (!lib || !state_.open || state_.current.sourceID != lib->id || state_.current.kind != kind) return {};
  return state_.current.id;
}

}  // namespace vozo::app

#include "moc_peek.cpp"

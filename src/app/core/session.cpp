#include "app/core/session.h"

#include "app/core/app.h"
#include "app/core/sources.h"
#include "music/files.h"
#include "music/json.h"
#include "player/player.h"
#include "plugin/plugin.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

// A queue of tens of thousands of songs stays well below this.
constexpr size_t kSessionLimit = size_t{64} << 20;

}  // namespace

void SessionFile::save() {
  player::Player* pl = h_.player();
  if (!pl) return;
  std::optional<player::Session> s = pl->Session();
  if (!s) return;
  std::string bytes = json::Marshal(*s);
  if (bytes == saved_) return;
  Result<std::filesystem::path> path = folders_.dataFile("session.json");
  if (!path) return;
  if (plugin::MakePrivateDir(path->parent_path())) return;
  if (writeAtomic(*path, bytes, 0600)) return;
  saved_ = std::move(bytes);
}

void SessionFile::keep() {
  if (due_) return;
  due_ = true;
  h_.runLater(30s, [this] {
    due_ = false;
    save();
    if (player::Player* pl = h_.player(); pl && pl->Playing()) keep();
  });
}

void SessionFile::restore() {
  if (restored_) return;
  restored_ = true;
  Result<std::filesystem::path> path = folders_.dataFile("session.json");
  if (!path || !h_.player()) return;
  // Read and decoded on a worker, so a large queue never holds up the first
  // frame; the player bar shows the song when it arrives.
  h_.runWorker([this, path = *path] {
    auto s = std::make_shared<player::Session>();
    std::string bytes;
    const Error err = readOrSetAside(path, kSessionLimit, [&](std::string_view text) {
      bytes = std::string(text);
      return json::Unmarshal(text, *s);
    });
    if (err) return;
    h_.post([this, s, bytes = std::move(bytes)]() mutable {
      // Something the user started meanwhile wins over the saved queue.
      player::Player* pl = h_.player();
      if (!pl || pl->Current() || !pl->Queue().empty()) return;
      saved_ = std::move(bytes);
      pl->Restore(*s);
      if (!s->Radio.empty() && pl->Current()) pl->AttachRadio(s->Radio, h_.radioFeed(s->Radio));
    });
  });
}

player::Feed radioFeedOf(App& app, const std::string& key) {
  player::radioHooks hooks;
  hooks.library = [&app](const std::string& id) { return app.sources()->byID(id); };
  hooks.go = [&app](player::Task t) { app.runWorker(std::move(t)); };
  hooks.post = [&app](player::Task t) { app.post(std::move(t)); };
  hooks.problem = [&app](const std::string& id, const Error& err, const std::string& message) {
    if (Library* lib = app.sources()->libOf(id)) (void)app.sources()->problem(lib, err, message);
  };
  return player::radioFeed(key, std::move(hooks));
}

}  // namespace vozo::app

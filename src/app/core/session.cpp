// "session.json": the player's queue and place, so that the next start shows
// the same song paused at the same spot. Written at most every 30 seconds
// while the player changes, and at quit.
#include "app/core/app.h"
#include "app/core/workers.h"
#include "i18n/i18n.h"
#include "music/files.h"
#include "music/json.h"
#include "music/log.h"
#include "player/player.h"
#include "player/radio_feed.h"
#include "plugin/plugin.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

// A queue of tens of thousands of songs stays well below this.
constexpr size_t kSessionLimit = size_t{64} << 20;

}  // namespace

void App::saveSession() {
  if (!pl_) return;
  std::optional<player::Session> s = pl_->Session();
  if (!s) return;
  std::string bytes = json::Marshal(*s);
  if (bytes == savedSession_) return;
  Result<std::filesystem::path> path = opts_.folders.dataFile("session.json");
  if (!path) return;
  if (plugin::MakePrivateDir(path->parent_path())) return;
  if (writeAtomic(*path, bytes, 0600)) return;
  savedSession_ = std::move(bytes);
}

void App::keepSession() {
  if (sessionDue_) return;
  sessionDue_ = true;
  runLater(30s, [this] {
    sessionDue_ = false;
    saveSession();
    if (pl_ && pl_->Playing()) keepSession();
  });
}

void App::restoreSession() {
  if (restored_) return;
  restored_ = true;
  Result<std::filesystem::path> path = opts_.folders.dataFile("session.json");
  if (!path || !pl_) return;
  // Read and decoded on a worker, so a large queue never holds up the first
  // frame; the player bar shows the song when it arrives.
  runWorker([this, path = *path] {
    auto s = std::make_shared<player::Session>();
    std::string bytes;
    const Error err = readOrSetAside(path, kSessionLimit, [&](std::string_view text) {
      bytes = std::string(text);
      return json::Unmarshal(text, *s);
    });
    if (err) return;
    post([this, s, bytes = std::move(bytes)]() mutable {
      // Something the user started meanwhile wins over the saved queue.
      if (!pl_ || pl_->Current() || !pl_->Queue().empty()) return;
      savedSession_ = std::move(bytes);
      pl_->Restore(*s);
      if (!s->Radio.empty() && pl_->Current()) pl_->AttachRadio(s->Radio, radioFeed(s->Radio));
    });
  });
}

player::Feed App::radioFeed(const std::string& key) {
  player::radioHooks hooks;
  hooks.library = [this](const std::string& id) { return sourceByID(id); };
  hooks.go = [this](player::Task t) { runWorker(std::move(t)); };
  hooks.post = [this](player::Task t) { post(std::move(t)); };
  hooks.problem = [this](const std::string& id, const Error& err, const std::string& message) {
    if (Library* lib = libOf(id)) (void)problem(lib, err, message);
  };
  return player::radioFeed(key, std::move(hooks));
}

}  // namespace vozo::app

// What the menu bar's items ask of the views.
#include "app/core/app.h"
#include "player/player.h"

namespace vozo::app {

// Creates nothing itself: `add` is parked in addToNewPlaylist_ before the signal, so a slot run by
// the emit already finds it there.
void App::newPlaylist(std::optional<music::Track> add) {
  Library* lib = current_;
  if (!lib) return;
  if (lib->can("signIn") && !lib->account) {
    promptSignIn(lib);
    return;
  }
  if (!lib->can("createPlaylist")) return;
  addToNewPlaylist_ = std::move(add);
  Q_EMIT newPlaylistRequested();
}

void App::likeCurrent() {
  if (!pl_) return;
  const std::optional<music::Track> t = pl_->Current();
  if (!t) return;
  Library* lib = trackLib(*t);
  // A track with a ShowID needs the likeEpisode capability in place of like.
  if (!lib || !lib->can(t->ShowID.empty() ? "like" : "likeEpisode")) return;
  Q_EMIT likeRequested();
}

}  // namespace vozo::app

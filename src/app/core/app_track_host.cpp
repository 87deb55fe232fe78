#include "app/core/app_track_host.h"

#include "app/core/app.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/player_state.h"
#include "player/player.h"

namespace vozo::app {

AppTrackHost::AppTrackHost(App& app) : app_(app) {
  connect(app.ps(), &PlayerState::trackChanged, this, &TrackHost::trackChanged);
  connect(app.ps(), &PlayerState::playingChanged, this, &TrackHost::playingChanged);
  connect(&app, &App::librariesChanged, this, [this] {
    watchLikes();
    Q_EMIT librariesChanged();
  });
  watchLikes();
  kit::TrackHost::set(this);
}

AppTrackHost::~AppTrackHost() {
  if (kit::TrackHost::get() == this) kit::TrackHost::set(nullptr);
}

void AppTrackHost::watchLikes() {
  for (auto& c : likeWatch_) disconnect(c);
  likeWatch_.clear();
  for (Library* lib : app_.libs()) {
    likeWatch_.push_back(connect(lib, &Library::likedRevChanged, this, &TrackHost::likesChanged));
  }
}

const music::Track* AppTrackHost::current() const {
  const auto& t = app_.ps()->track();
  return t ? &*t : nullptr;
}

bool AppTrackHost::libraries() const { return !app_.libs().empty(); }

bool AppTrackHost::liked(const music::Track& t) const {
  Library* lib = app_.trackLib(t);
  if (lib == nullptr) return false;
  auto it = lib->liked.find(t.ID);
  return it != lib->liked.end() && it->second;
}

void AppTrackHost::play(const std::vector<music::Track>& list, int i) {
  if (!app_.pl()) return;
  app_.pageLoads()->countPlay();
  app_.pl()->PlayTrack(list, i);
}

std::pair<std::vector<float>, bool> AppTrackHost::levels() const {
  if (!app_.pl()) return {{}, false};
  auto [bands, on] = app_.pl()->Levels();
  return {std::vector<float>(bands.begin(), bands.end()), on};
}

}  // namespace vozo::app

#include "moc_app_track_host.cpp"

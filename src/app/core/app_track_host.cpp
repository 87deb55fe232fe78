/*
 * Answers the kit's song lists out of the application's own objects. Changes flow outward as
 * signals: the player mirror's and the sources' signals are passed on as the host's own, and the
 * libraries' like signals go through connections that are remade when the set of libraries
 * changes. Questions and actions flow inward and are handed on at call time, so no song state is
 * kept here. The likes, the player and the song menu may be null, and calls that need them then do
 * nothing or give an empty or false answer.
 */
#include "app/core/app_track_host.h"

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/core/likes.h"
#include "app/core/peek.h"
#include "app/core/page_loads.h"
#include "app/core/player_state.h"
#include "app/core/song_menu.h"
#include "player/player.h"

namespace vozo::app {

AppTrackHost::AppTrackHost(App& app) : app_(app) {
  connect(app.ps(), &PlayerState::trackChanged, this, &TrackHost::trackChanged);
  connect(app.ps(), &PlayerState::playingChanged, this, &TrackHost::playingChanged);
  connect(app.sources(), &Sources::librariesChanged, this, [this] {
    watchLikes();
    Q_EMIT librariesChanged();
  });
  // The signal covers later changes alone, so the libraries already present are hooked up here.
  watchLikes();
  kit::TrackHost::set(this);
}

AppTrackHost::~AppTrackHost() {
  // Clears the slot only while it still holds this object, so a host set later is not wiped out.
  if (kit::TrackHost::get() == this) kit::TrackHost::set(nullptr);
}

void AppTrackHost::watchLikes() {
  // Old connections go first. A library that stays in the list would otherwise be connected twice
  // and report one change as two.
  for (auto& c : likeWatch_) disconnect(c);
  likeWatch_.clear();
  for (Library* lib : app_.sources()->libs()) {
    likeWatch_.push_back(connect(lib, &Library::likedRevChanged, this, &TrackHost::likesChanged));
    likeWatch_.push_back(connect(lib, &Library::accountRevChanged, this, &TrackHost::likesChanged));
  }
}

const music::Track* AppTrackHost::current() const {
  const auto& t = app_.ps()->track();
  // Null stands for no current track. The caller borrows the pointer and must not free it.
  return t ? &*t : nullptr;
}

bool AppTrackHost::libraries() const { return !app_.sources()->libs().empty(); }

bool AppTrackHost::liked(const music::Track& t) const { return app_.likes() && app_.likes()->isLiked(t); }

bool AppTrackHost::canLike(const music::Track& t) const { return app_.likes() && app_.likes()->canLike(t); }

bool AppTrackHost::likeSignedOut(const music::Track& t) const { return app_.likes() && app_.likes()->signedOut(t); }

void AppTrackHost::wantLike(const music::Track& t) {
  Likes* likes = app_.likes();
  // A song that cannot be liked stops here, before anything is noted or queued.
  if (!likes || !likes->canLike(t)) return;
  likes->wantLike(t);
  likes->queueLikes();
}

void AppTrackHost::toggleLike(const music::Track& t) {
  if (Likes* likes = app_.likes()) likes->toggleLike(t);
}

QVariantList AppTrackHost::artistLinks(const music::Track& t) const {
  return spanList(artistLinksPeek(app_.sources()->trackLib(t), t));
}

void AppTrackHost::openLink(const music::Track&, const QVariantMap& span) { app_.libraryPages()->openSpan(span); }

bool AppTrackHost::albumLink(const music::Track& t) const {
  const Library* lib = app_.sources()->trackLib(t);
  return lib && lib->can("album") && !t.Album.ID.empty();
}

void AppTrackHost::openAlbum(const music::Track& t) {
  app_.peek()->openPeek(QString::fromStdString(t.Source), QStringLiteral("album"), QString::fromStdString(t.Album.ID),
                        QString::fromStdString(t.Album.Name), QString::fromStdString(t.Album.ImageURL));
}

void AppTrackHost::play(const std::vector<music::Track>& list, int i) {
  if (!app_.pl()) return;
  // Counted only once a player is known to exist, and before the player is told to start.
  app_.pageLoads()->countPlay();
  app_.pl()->PlayTrack(list, i);
}

QVariantList AppTrackHost::songMenu(const music::Track& t, const std::string& playlist) {
  return app_.songMenu() ? app_.songMenu()->build(t, playlist) : QVariantList();
}

void AppTrackHost::pickSongMenu(int act) {
  if (app_.songMenu()) app_.songMenu()->pick(act);
}

std::pair<std::vector<float>, bool> AppTrackHost::levels() const {
  // Without a player the answer is no bands and false.
  if (!app_.pl()) return {{}, false};
  auto [bands, on] = app_.pl()->Levels();
  return {std::vector<float>(bands.begin(), bands.end()), on};
}

}  // namespace vozo::app

#include "moc_app_track_host.cpp"

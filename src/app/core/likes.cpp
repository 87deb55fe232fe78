#include "app/core/likes.h"

#include <QMetaObject>

#include <set>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/player_state.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

namespace {

// Whether an answer about `id`, asked by `who` before the library's content
// `epoch`, still belongs: never for another account; after the library
// forgot its caches (a sign-in or sign-out, or its content changed) only
// while the song's entry outlived that.
bool belongs(const Library* lib, const std::string& who, int epoch, const std::string& id) {
  return lib->listener() == who && (lib->epoch == epoch || lib->liked.count(id) > 0);
}

}  // namespace

Likes::Likes(App& app) : QObject(&app), app_(app) {
  connect(app.ps(), &PlayerState::trackChanged, this, &Likes::currentChanged);
  connect(app.sources(), &Sources::librariesChanged, this, [this] {
    watchLibraries();
    Q_EMIT currentChanged();
  });
  watchLibraries();
}

void Likes::watchLibraries() {
  for (auto& c : watches_) disconnect(c);
  watches_.clear();
  for (Library* lib : app_.sources()->libs()) {
    watches_.push_back(connect(lib, &Library::likedRevChanged, this, &Likes::currentChanged));
    watches_.push_back(connect(lib, &Library::accountRevChanged, this, &Likes::currentChanged));
  }
}

bool Likes::canLike(const Library* lib, const music::Track& t) {
  return lib != nullptr && lib->can(t.ShowID.empty() ? "like" : "likeEpisode");
}

bool Likes::canLike(const music::Track& t) const { return canLike(app_.sources()->trackLib(t), t); }

bool Likes::isLiked(const music::Track& t) const {
  const Library* lib = app_.sources()->trackLib(t);
  if (lib == nullptr) return false;
  auto it = lib->liked.find(t.ID);
  return it != lib->liked.end() && it->second;
}

bool Likes::signedOut(const music::Track& t) const {
  const Library* lib = app_.sources()->trackLib(t);
  return lib != nullptr && lib->withoutAccount();
}

void Likes::wantLike(const music::Track& t) {
  Library* lib = app_.sources()->trackLib(t);
  if (lib == nullptr || !lib->can("isLiked") || lib->liked.count(t.ID)) return;
  lib->wantLikes.push_back(t.ID);
}

void Likes::queueLikes() {
  PageLoads* loads = app_.pageLoads();
  if (loads->likesQueued()) return;
  loads->queueLikes();
  QMetaObject::invokeMethod(loads, &PageLoads::askLikes, Qt::QueuedConnection);
}

void Likes::askLiked(Library* lib, const std::vector<std::string>& ids) {
  std::vector<std::string> chosen;
  std::set<std::string> seen;
  for (const std::string& id : ids) {
    if (!lib->liked.count(id) && seen.insert(id).second) chosen.push_back(id);
  }
  if (chosen.empty()) return;
  // Pending: neither another heart nor another question asks again.
  for (const std::string& id : chosen) lib->liked[id] = false;
  const std::string who = lib->listener();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, chosen, who, epoch] {
    Result<std::map<std::string, bool>> got = src->IsLiked(chosen);
    app_.post([this, lib, chosen, who, epoch, got = std::move(got)] {
      if (lib->listener() != who) return;
      if (!got) {
        // Shown as not liked for a while, then unknown again: a moment
        // offline must not hide liked songs until the next sign-out.
        const uint64_t stamp = ++stamp_;
        for (const std::string& id : chosen) failed_[lib->id][id] = stamp;
        app_.runLater(kRetryAfter, [this, lib, chosen, who, epoch, stamp] {
          auto& marks = failed_[lib->id];
          for (const std::string& id : chosen) {
            auto m = marks.find(id);
            if (m == marks.end() || m->second != stamp) continue;
            marks.erase(m);
            auto e = lib->liked.find(id);
            if (belongs(lib, who, epoch, id) && e != lib->liked.end() && !e->second) lib->liked.erase(e);
          }
        });
        return;
      }
      bool any = false;
      for (const std::string& id : chosen) {
        auto it = got->find(id);
        if (it == got->end() || !it->second || !belongs(lib, who, epoch, id)) continue;
        lib->liked[id] = true;
        any = true;
      }
      if (any) lib->bumpLiked();
    });
  });
}

void Likes::toggleLike(const music::Track& t) {
  Library* lib = app_.sources()->trackLib(t);
  if (lib == nullptr) return;
  if (lib->withoutAccount()) {
    app_.sources()->promptSignIn(lib);
    return;
  }
  if (!canLike(lib, t)) return;
  bool& entry = lib->liked[t.ID];
  const bool was = entry;
  const bool on = !was;
  entry = on;
  if (auto f = failed_.find(lib->id); f != failed_.end()) f->second.erase(t.ID);
  lib->bumpLiked();
  const std::string who = lib->listener();
  const int epoch = lib->epoch;
  app_.runWorker([this, lib, src = lib->src, song = t, on, was, who, epoch] {
    const Error err = song.ShowID.empty() ? src->Like(song.ID, on) : src->LikeEpisode(song.ID, on);
    app_.post([this, lib, song, on, was, who, epoch, err] {
      // An answer for another account or a forgotten map must not write
      // into the one there now; a failure is still told.
      const bool same = belongs(lib, who, epoch, song.ID);
      if (err) {
        if (same) {
          lib->liked[song.ID] = was;
          lib->bumpLiked();
        }
        app_.sources()->actionFailed(lib, err, i18n::T("That didn't work. Try again later."));
        return;
      }
      if (same) likedChanged(lib, on, song);
    });
  });
}

void Likes::likedChanged(Library* lib, bool on, const music::Track& t) {
  // A list not loaded yet brings the song with its first page; one put in
  // now would shift the page offsets.
  if (!lib->likedPaged.loaded && lib->likedList.empty()) {
    lib->bumpLiked();
    return;
  }
  std::vector<music::Track> list;
  list.reserve(lib->likedList.size() + 1);
  if (on) list.push_back(t);
  for (const music::Track& held : lib->likedList) {
    if (held.ID != t.ID) list.push_back(held);
  }
  // A new list, so that a page load begun before this edit sees it.
  lib->likedList = std::move(list);
  lib->bumpLiked();
}

void Likes::likeCurrent() {
  if (!app_.pl()) return;
  const std::optional<music::Track> t = app_.pl()->Current();
  if (!t) return;
  Library* lib = app_.sources()->trackLib(*t);
  if (!canLike(lib, *t)) return;
  toggleLike(*t);
  if (lib->withoutAccount()) return;
  app_.shell()->setToast(i18n::T(isLiked(*t) ? "Added to Liked Songs" : "Removed from Liked Songs"));
}

void Likes::toggleCurrent() {
  if (const auto& t = app_.ps()->track()) toggleLike(*t);
}

void Likes::wantCurrent() {
  const auto& t = app_.ps()->track();
  if (!t || !canLike(*t)) return;
  wantLike(*t);
  queueLikes();
}

bool Likes::currentCan() const {
  const auto& t = app_.ps()->track();
  return t && canLike(*t);
}

bool Likes::currentLiked() const {
  const auto& t = app_.ps()->track();
  return t && isLiked(*t);
}

bool Likes::currentSignedOut() const {
  const auto& t = app_.ps()->track();
  return t && signedOut(*t);
}

QString Likes::currentKey() const {
  const auto& t = app_.ps()->track();
  return t ? QString::fromStdString(t->Source + '\0' + t->ID) : QString();
}

}  // namespace vozo::app

#include "moc_likes.cpp"

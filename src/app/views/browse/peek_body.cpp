/*
 * Turns one cached artist or album page into the plain values the drawer shows. `show` or
 * completion leads to `bind`, which picks a library and listens to it; each page revision or
 * language change then runs `refresh`, which reads the cache again and settles the state. The
 * actions pass the bound library and the target's id on to the app's library pages and peek, or
 * start playback from the song list that `refresh` last handed over. The library may vanish in
 * between, so code that uses it tests it first.
 */
#include "app/views/browse/peek_body.h"

#include <QQmlEngine>

#include "app/core/app.h"
#include "app/kit/kit.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/core/peek.h"
#include "app/views/browse/browse_views.h"
#include "i18n/i18n.h"

namespace vozo::app::browse {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Skips empty parts so that no separator is left dangling: "A", "" and "12 songs" give "A · 12
// songs".
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += " · ";
    out += p;
  }
  return out;
}

}  // namespace

// The length counts bytes: "199" comes back unchanged when `whole` is set and empty otherwise,
// while "2019-05-01" goes on to `releaseYear`.
std::string peekYear(const std::string& released, bool whole) {
  if (released.size() < 4) return whole ? released : std::string();
  return releaseYear(released);
}

std::string peekAlbumMeta(const music::AlbumPage& p) {
  return joined({artistNames(p.Album.Artists), peekYear(p.Album.Released, false),
                 p.Tracks.empty() ? std::string() : i18n::Songs(static_cast<int64_t>(p.Tracks.size()))});
}

// A release text of any length keeps the artists out: "199" shows as it is.
std::string peekCardSubtitle(const music::Album& a) {
  if (!a.Released.empty()) return peekYear(a.Released, true);
  return artistNames(a.Artists);
}

PeekBody::PeekBody(QObject* parent) : QObject(parent) {
  // The model is a member of this object, so the QML engine must not count it as its own and
  // delete it.
  QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership);
}

// The three key setters only store and announce; no library is chosen and nothing is read. The
// parts can thus arrive in any order before completion binds once. Later targets go through
// `show`, which picks the library anew.
void PeekBody::setSourceID(const QString& s) {
  if (sourceID_ == s) return;
  sourceID_ = s;
  Q_EMIT keyChanged();
}

void PeekBody::setKind(const QString& k) {
  if (kind_ == k) return;
  kind_ = k;
  Q_EMIT keyChanged();
}

void PeekBody::setTargetId(const QString& id) {
  if (id_ == id) return;
  id_ = id;
  Q_EMIT keyChanged();
}

void PeekBody::setTab(const QString& tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  Q_EMIT tabChanged();
}

void PeekBody::show(const QString& sourceID, const QString& kind, const QString& id) {
  // An equal key is skipped only once bound: a body still waiting must go on to `bind`.
  if (bound_ && sourceID == sourceID_ && kind == kind_ && id == id_) return;
  // Without this the former library's revisions would go on refreshing the body after it has moved
  // to another one.
  if (lib_) disconnect(lib_, nullptr, this, nullptr);
  lib_ = nullptr;
  sourceID_ = sourceID, kind_ = kind, id_ = id;
  state_ = 1;
  err_.clear(), name_.clear(), image_.clear(), meta_.clear();
  following_ = saved_ = false;
  setTab(QStringLiteral("tracks"));
  // `bind` returns at once while this is set, so it is cleared for the new key.
  bound_ = false;
  bind();
  // After the new contents, so that their views start at the top of them.
  Q_EMIT keyChanged();
}

void PeekBody::bind() {
  if (bound_) return;
  bound_ = true;
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = a->sources()->libOf(sourceID_.toStdString());
  // Where the source has no library, the current one stands in; `refresh` compares the two again
  // before it asks for a load.
  if (!lib_) lib_ = a->sources()->current();
  if (lib_) connect(lib_, &Library::pageRevChanged, this, &PeekBody::refresh);
  if (kit::Kit* k = kit::Kit::instance()) connect(k, &kit::Kit::languageChanged, this, &PeekBody::refresh);
  refresh();
}

void PeekBody::showTracks(const std::vector<music::Track>& tracks) {
  if (model_.tracks() && *model_.tracks() == tracks) return;
  // One shared copy serves the rows and the play buttons, so both act on the same songs and
  // neither needs the cache entry to live on.
  auto shared = std::make_shared<const std::vector<music::Track>>(tracks);
  model_.setTracks(shared);
  buttons_.setTracks(shared);
}

void PeekBody::refresh() {
  App* a = App::instance();
  // `lib_` also turns null when its library is destroyed.
  if (!lib_ || a == nullptr) {
    state_ = 3;
    Q_EMIT changed();
    return;
  }
  const std::string id = id_.toStdString();
  canFollow_ = lib_->can("followArtist");
  canSave_ = lib_->can("saveAlbum");
  bool present = false, loading = false;
  std::string err;
  if (kind_ == QLatin1String("artist")) {
    auto it = lib_->artists.find(id);
    if (it != lib_->artists.end()) {
      present = true;
      loading = it->second.loading;
      err = it->second.err;
      // A page wins over a load or an error of the same entry, so a reload keeps the contents on
      // screen.
      if (const auto& page = it->second.page) {
        state_ = 0;
        name_ = q(page->Artist.Name);
        image_ = q(page->Artist.ImageURL);
        meta_ = q(artistCounts(*page));
        following_ = page->Artist.Following;
        showTracks(page->Tracks);
        QVariantList cards;
        cards.reserve(static_cast<qsizetype>(page->Albums.size()));
        for (const music::Album& al : page->Albums) {
          cards.push_back(QVariantMap{{"id", q(al.ID)},
                                      {"name", q(al.Name)},
                                      {"image", q(al.ImageURL)},
                                      {"subtitle", q(peekCardSubtitle(al))}});
        }
        if (cards != albums_) {
          albums_ = std::move(cards);
          Q_EMIT albumsChanged();
        }
        Q_EMIT changed();
        return;
      }
    }
  } else {
    // Every kind other than "artist" is looked up as an album.
    auto it = lib_->albums.find(id);
    if (it != lib_->albums.end()) {
      present = true;
      loading = it->second.loading;
      err = it->second.err;
      if (const auto& page = it->second.album) {
        state_ = 0;
        name_ = q(page->Album.Name);
        image_ = q(albumImage(*page));
        meta_ = q(peekAlbumMeta(*page));
        saved_ = page->Album.Saved;
        showTracks(page->Tracks);
        Q_EMIT changed();
        return;
      }
    }
  }
  // An entry with neither a page nor a load under way counts as failed, even if its error text is
  // empty.
  if (present && !loading) {
    state_ = 2;
    err_ = q(err);
    Q_EMIT changed();
    return;
  }
  // Only the target's own source, while enabled, is asked for it: not one
  // disabled since, nor the current library standing in for it. Without a
  // load to wait for, a skeleton would stay for good.
  const bool own = a->sources()->libOf(sourceID_.toStdString()) == lib_;
  if (!present && !own) {
    state_ = 3;
    Q_EMIT changed();
    return;
  }
  state_ = 1;
  Q_EMIT changed();
  // The cache forgot the target (evicted, or the library forgot its pages)
  // with no load under way: nothing would ever come, so ask again.
  // A body on its way out must not bring its target back.
  const peekTarget& shown = a->peek()->state().current;
  if (!present && a->peek()->isOpen() && shown.kind == kind_.toStdString() && shown.id == id &&
      a->peek()->sourceID() == sourceID_) {
    a->peek()->loadPeekTarget(lib_, kind_.toStdString(), id);
  }
}

void PeekBody::retry() {
  App* a = App::instance();
  if (a == nullptr || !lib_) return;
  if (kind_ == QLatin1String("artist")) a->libraryPages()->loadArtist(lib_, id_.toStdString());
  else a->libraryPages()->loadAlbum(lib_, id_.toStdString());
}

// `following_` is left alone here; it changes when `refresh` reads the flag from the cached page.
// `toggleSave` does the same with `saved_`.
void PeekBody::toggleFollow() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->toggleFollow(lib_, id_.toStdString());
}

void PeekBody::toggleSave() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->toggleAlbumSaved(lib_, id_.toStdString());
}

void PeekBody::playAll() { buttons_.play(); }

void PeekBody::shuffleAll() { buttons_.shuffle(); }

void PeekBody::playRow(int i) { model_.play(i); }

void PeekBody::drill(int card) {
  App* a = App::instance();
  if (a == nullptr || !lib_ || card < 0 || card >= albums_.size()) return;
  const QVariantMap c = albums_[card].toMap();
  a->peek()->drillPeek(lib_->qid(), QStringLiteral("album"), c.value("id").toString(), c.value("name").toString(),
                       c.value("image").toString());
}

void PeekBody::openAsPage() {
  App* a = App::instance();
  if (a == nullptr) return;
  a->peek()->closePeek();
  route r;
  r.page = kind_ == QLatin1String("artist") ? Page::Artist : Page::Album;
  r.src = sourceID_.toStdString();
  r.id = id_.toStdString();
  a->libraryPages()->openPage(r);
}

}  // namespace vozo::app::browse

#include "moc_peek_body.cpp"

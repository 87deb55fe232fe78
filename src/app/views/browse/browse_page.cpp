/*
 * Fills the properties of two QML objects from pages held by the library. Each constructor
 * connects the library's revision signals to refresh() and then calls it once directly, so a page
 * already there shows without waiting for a signal. refresh() works out the state afresh and ends
 * in the one changed() signal that all changing properties share, while row and track models are
 * replaced only when their content differs.
 */
#include "app/views/browse/browse_page.h"

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/browses.h"
#include "i18n/i18n.h"

namespace vozo::app::browse {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

BrowseView::BrowseView(QObject* parent) : QObject(parent) {
  if (App* app = App::instance()) {
    lib_ = app->sources()->current();
    id_ = app->router().shown().id;
  }
  if (lib_) connect(lib_, &Library::pageRevChanged, this, &BrowseView::refresh);
  refresh();
}

void BrowseView::refresh() {
  const browseEntry* e = nullptr;
  // lib_ is a QPointer and turns null once the library is destroyed, hence the test on each
  // refresh.
  if (lib_) {
    if (auto it = lib_->browses.find(id_); it != lib_->browses.end()) e = &it->second;
  }
  if (e && e->page) {
    state_ = 0;
    // A refresh that brings the same page keeps the rows as they stand.
    if (rows_.page() != e->page && !(rows_.page() && *rows_.page() == *e->page)) {
      const music::Browse& p = *e->page;
      switch (headerOf(p)) {
        case headerKind::Picture: header_ = "picture"; break;
        case headerKind::Lines: header_ = "lines"; break;
        case headerKind::Heading: header_ = "heading"; break;
        case headerKind::None: header_ = "none"; break;
      }
      title_ = q(p.Title);
      subtitle_ = q(p.Subtitle);
      image_ = q(p.ImageURL);
      lines_.clear();
      for (const std::string& l : descriptionLines(p.Description)) lines_.push_back(q(l));
      // rows_.page() is also what the test above compares with, so the header fields and the rows
      // must be set together here.
      rows_.setPage(e->page, id_, lib_);
    }
  } else {
    // No entry at all counts as loading (1); only an entry that has stopped loading without a page
    // gives 2.
    state_ = e && !e->loading ? 2 : 1;
    err_ = e ? q(e->err) : QString();
  }
  Q_EMIT changed();
}

void BrowseView::retry() {
  if (App* app = App::instance(); app && lib_) app->browses()->loadBrowse(lib_, id_, true);
}

SectionView::SectionView(QObject* parent) : QObject(parent) {
  dateLine_ = q(i18n::Today(std::chrono::system_clock::now()));
  if (App* app = App::instance()) {
    lib_ = app->sources()->current();
    route_ = app->router().shown();
  }
  if (lib_) {
    connect(lib_, &Library::pageRevChanged, this, &SectionView::refresh);
    connect(lib_, &Library::homeRevChanged, this, &SectionView::refresh);
  }
  refresh();
}

void SectionView::refresh() {
  const sectionFind found = sectionOf(lib_, route_);
  state_ = found.state == sectionFind::State::Found ? 0 : found.state == sectionFind::State::Loading ? 1 : 2;
  if (const music::Section* s = found.section()) {
    title_ = q(s->PageTitle.empty() ? s->Title : s->PageTitle);
    std::string meta = i18n::Songs(static_cast<int64_t>(s->Tracks.size()));
    if (!s->Subtitle.empty()) meta += " · " + s->Subtitle;
    meta_ = q(meta);
    // front() on an empty vector is undefined, so a section without songs gets an empty cover.
    cover_ = s->Tracks.empty() ? QString() : q(s->Tracks.front().Album.ImageURL);
    if (!model_.tracks() || *model_.tracks() != s->Tracks) {
      // page_ is assigned first because the list shared by both models is built from it.
      page_ = found.page;
      kit::trackList list(page_, &s->Tracks);
      model_.setTracks(list);
      buttons_.setTracks(list);
    }
  }
  Q_EMIT changed();
}

}  // namespace vozo::app::browse

#include "moc_browse_page.cpp"

/*
 * Presents the show on the route to its page. The constructor takes library and id from the route
 * once, and refresh() copies the matching Podcasts entry into members, then emits a single changed
 * signal for all the properties. Play, retry, paging and subscribing are passed on to Podcasts,
 * and the library's pageRevChanged brings the view back to refresh().
 */
#include "app/views/podcasts/show_view.h"

#include <QQmlEngine>

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library_pages.h"
#include "app/core/podcasts.h"
#include "app/core/router.h"

namespace vozo::app::podcasts {

namespace {
// The library of the route shown: the current one when it names none.
Library* shownLibrary(App& a) {
  Library* lib = a.sources()->libOf(a.router().shown().src);
  return lib != nullptr ? lib : a.sources()->current();
}
}  // namespace

ShowView::ShowView(QObject* parent) : QObject(parent) {
  // The model is a member and dies with the view, so the QML engine must not take it for its own
  // and delete it.
  QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership);
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = shownLibrary(*a);
  id_ = a->router().shown().id;
  if (lib_) connect(lib_, &Library::pageRevChanged, this, &ShowView::refresh);
  refresh();
}

void ShowView::refresh() {
  App* a = App::instance();
  if (!lib_ || a == nullptr) {
    state_ = 2;
    Q_EMIT changed();
    return;
  }
  std::shared_ptr<showData> e = Podcasts::of(*a)->entry(lib_, id_);
  // Built before its load ran, forgotten since, or left with neither a
  // page, a fetch nor an error: load rather than show an empty failure.
  if (!e || (!e->show && !e->page.loading && e->page.err.empty())) {
    // Set and told before the load starts, so that if the load leads straight back into refresh(),
    // its outcome is not overwritten by state 1.
    state_ = 1;
    Q_EMIT changed();
    Podcasts::of(*a)->loadShow(lib_, id_);
    return;
  }
  loading_ = e->page.loading;
  more_ = e->page.more;
  err_ = e->page.err;
  if (e->show) {
    state_ = 0;
    show_ = *e->show;
    // An empty list counts only once the page has loaded; before that the episodes may still be on
    // their way.
    empty_ = e->page.loaded && e->episodes.empty();
    const auto& held = model_.tracks();
    // Rows are handed over only when their number changes, so a revision that alters just the
    // subscribed flag leaves the list alone.
    if (!held || held->size() != e->episodes.size()) {
      model_.setTracks(std::make_shared<const std::vector<music::Track>>(e->episodes));
    }
  } else {
    // The check above let through only a fetch or an error here. Loading wins, so a retry after an
    // error shows as on its way again.
    state_ = e->page.loading ? 1 : 2;
  }
  Q_EMIT changed();
}

QVariantList ShowView::meta() const {
  std::vector<linkSpan> spans;
  if (!show_.Publisher.empty()) {
    std::optional<route> to;
    if (!show_.PublisherPage.empty() && lib_) {
      route r;
      r.page = Page::Browse;
      // The link names the show's own library, which need not be the current one.
      r.src = lib_->id;
      r.id = show_.PublisherPage;
      to = r;
    }
    spans.push_back({show_.Publisher, to});
  }
  if (show_.EpisodeCount > 0) {
    // The dot only joins two parts; a count without a publisher stands alone.
    if (!spans.empty()) spans.push_back({" · ", std::nullopt});
    spans.push_back({episodeCount(show_.EpisodeCount), std::nullopt});
  }
  return spanList(spans);
}

QString ShowView::description() const {
  std::string d = show_.Description;
  std::replace(d.begin(), d.end(), '\n', ' ');
  std::replace(d.begin(), d.end(), '\r', ' ');
  return QString::fromStdString(d).trimmed();
}

bool ShowView::canSubscribe() const { return lib_ && lib_->can("subscribeShow"); }

QString ShowView::publishedAt(int i) const {
  const auto& held = model_.tracks();
  // A row index outside the held tracks gives an empty text.
  if (!held || i < 0 || static_cast<size_t>(i) >= held->size()) return {};
  return QString::fromStdString((*held)[static_cast<size_t>(i)].Published);
}

void ShowView::retry() {
  if (App* a = App::instance(); a && lib_) Podcasts::of(*a)->loadShow(lib_, id_);
}

void ShowView::loadMore() {
  App* a = App::instance();
  if (!a || !lib_) return;
  std::shared_ptr<showData> e = Podcasts::of(*a)->entry(lib_, id_);
  // Asked later than it was wanted: the paging may have ended meanwhile.
  if (e && e->page.loaded && e->page.more && !e->page.loading) Podcasts::of(*a)->loadEpisodes(lib_, id_);
}

void ShowView::play() {
  if (App* a = App::instance(); a && lib_) Podcasts::of(*a)->playEpisodes(lib_, id_, 0, true);
}

void ShowView::playRow(int index) {
  if (App* a = App::instance(); a && lib_) Podcasts::of(*a)->playEpisodes(lib_, id_, index, false);
}

void ShowView::toggleSubscribe() {
  if (App* a = App::instance(); a && lib_) Podcasts::of(*a)->toggleSubscribe(lib_, Podcasts::of(*a)->entry(lib_, id_));
}

void ShowView::openLink(const QVariantMap& span) {
  if (App* a = App::instance()) a->libraryPages()->openSpan(span);
}

}  // namespace vozo::app::podcasts

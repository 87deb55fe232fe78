/*
 * Fills a library's cache of browse pages, answers what to draw from it and turns clicks into
 * routes. A load marks its entry on the UI thread, fetches the page on a worker and comes back
 * through post, where the entry is found again by id and its load number compared before anything
 * is stored. Stored pages are shared and const, so a section taken from one stays readable after
 * the cache replaces that page.
 */
#include "app/core/browses.h"

#include <charconv>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/router.h"
#include "i18n/i18n.h"

namespace vozo::app {

using namespace std::chrono_literals;

// The text " a \r\n\n b" gives "a" and "b": trimming takes the carriage return, and the blank line
// adds nothing.
std::vector<std::string> descriptionLines(std::string_view description) {
  std::vector<std::string> lines;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  while (true) {
    const size_t end = description.find('\n');
    std::string_view line = description.substr(0, end);
    while (!line.empty() && space(line.front())) line.remove_prefix(1);
    while (!line.empty() && space(line.back())) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    description.remove_prefix(end + 1);
  }
  return lines;
}

headerKind headerOf(const music::Browse& page) {
  if (!page.ImageURL.empty()) return headerKind::Picture;
  if (!descriptionLines(page.Description).empty()) return headerKind::Lines;
  if (!page.Title.empty()) return headerKind::Heading;
  return headerKind::None;
}

sectionFind sectionOf(const Library* lib, const route& r) {
  sectionFind out;
  if (!lib) return out;
  std::shared_ptr<const music::Browse> page;
  bool loading = false;
  if (r.id.empty()) {
    // The home feed is copied whole, so the result does not depend on lib->home staying as it is.
    if (lib->home) page = std::make_shared<const music::Browse>(*lib->home);
    loading = lib->homeLoading;
  } else if (auto it = lib->browses.find(r.id); it != lib->browses.end()) {
    page = it->second.page;
    loading = it->second.loading;
  }
  // A page already held is used even while a reload of it runs; loading counts only when there is
  // none.
  if (!page) {
    out.state = loading ? sectionFind::State::Loading : sectionFind::State::Gone;
    return out;
  }
  int index = -1;
  const char* first = r.query.data();
  const char* last = first + r.query.size();
  auto [end, ec] = std::from_chars(first, last, index);
  // The whole query must be one number within the page: "2" names the third section, while "2x",
  // "-1" and an empty query leave the state Gone.
  if (r.query.empty() || ec != std::errc() || end != last || index < 0 || static_cast<size_t>(index) >= page->Sections.size()) {
    return out;
  }
  out.state = sectionFind::State::Found;
  out.page = std::move(page);
  out.index = index;
  return out;
}

Browses::Browses(App& app) : QObject(&app), app_(app) {}

std::string Browses::onScreen(const Library* lib) const {
  const route& r = app_.router().shown();
  if (lib && (r.page == Page::Browse || r.page == Page::Section) && r.src == lib->id) return r.id;
  return {};
}

void Browses::loadBrowse(Library* lib, const std::string& pageId, bool force) {
  if (!lib) return;
  auto [it, added] = lib->browses.try_emplace(pageId);
  if (added) trimCache(lib->browses, pageId, onScreen(lib));
  browseEntry& e = lib->browses.at(pageId);
  if (e.loading) return;
  // The time is set only by a successful load, so an entry whose first load failed has no page and
  // is asked again at once.
  if (e.page && !force && app_.clock() - e.at <= 30s) return;
  e.loading = true;
  e.err.clear();
  // One counter serves every page, so an entry made again after an eviction cannot match the
  // number of its earlier load.
  e.load = ++loads_;
  lib->bumpPage();
  const int epoch = lib->epoch;
  const uint64_t load = e.load;
  app_.runWorker([this, lib, src = lib->src, pageId, epoch, load] {
    Result<music::Browse> got = src->Browse(pageId);
    app_.post([this, lib, pageId, epoch, load, got = std::move(got)]() mutable {
      // Forgotten, evicted or asked again meanwhile: the answer has no entry.
      if (lib->epoch != epoch) return;
      auto it = lib->browses.find(pageId);
      if (it == lib->browses.end() || it->second.load != load) return;
      browseEntry& e = it->second;
      e.loading = false;
      if (got) {
        for (music::Section& s : got->Sections) {
          for (music::Track& t : s.Tracks) {
            if (t.Source.empty()) t.Source = lib->id;
          }
        }
        e.page = std::make_shared<const music::Browse>(std::move(*got));
        e.at = app_.clock();
      } else {
        // A failure leaves the page and its time alone: an earlier page stays beside the error.
        e.err = app_.sources()->problem(lib, got.error(), i18n::T("Couldn't load this page"));
      }
      lib->bumpPage();
    });
  });
}

void Browses::registerKind(int kind, const QUrl& view) {
  kindViews_[QString::number(kind)] = view;
  Q_EMIT kindViewsChanged();
}

void Browses::openBrowse(const QString& pageId) {
  route r;
  r.page = Page::Browse;
  r.id = pageId.toStdString();
  app_.router().open(std::move(r));
}

void Browses::openSection(const QString& pageId, int index) {
  route r;
  r.page = Page::Section;
  r.id = pageId.toStdString();
  r.query = std::to_string(index);
  app_.router().open(std::move(r));
}

void Browses::openArtist(const QString& id) {
  route r;
  r.page = Page::Artist;
  r.id = id.toStdString();
  app_.router().open(std::move(r));
}

void Browses::retry(const QString& pageId) { loadBrowse(app_.sources()->current(), pageId.toStdString(), true); }

}  // namespace vozo::app

#include "moc_browses.cpp"

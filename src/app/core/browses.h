// The browse pages of a source and the section pages cut out of them or of
// the home feed: their loads into the library's `browses` cache, which
// section a section route names, the header of a browse page, and the
// actions of their rows (See All, a section's own page, the kind views the
// home feed's card kinds come from). Owned by the App and reached from QML
// as `App.browses`. UI thread only; the source call runs on a worker task,
// comes back through post and looks its entry up again by id.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/library.h"
#include "music/music.h"

namespace vozo::app {

class App;

// A description's lines: split at line feeds, trimmed, empty ones left out.
std::vector<std::string> descriptionLines(std::string_view description);

// What a browse page's header shows: the picture row (an image), the text
// block (description lines), the page heading (a title), or nothing.
enum class headerKind { Picture, Lines, Heading, None };
headerKind headerOf(const music::Browse& page);

// Where a section route stands.
struct sectionFind {
  enum class State { Found, Loading, Gone };
  State state = State::Gone;
  // The page holding the section while found; shared so the section lives
  // as long as whoever reads it.
  std::shared_ptr<const music::Browse> page;
  int index = -1;
  const music::Section* section() const { return page ? &page->Sections[static_cast<size_t>(index)] : nullptr; }
};

// The section of lib's home feed (an empty id) or of the cached browse
// page id that the decimal query names. Loading while that page, or the
// home feed, has nothing yet and is on its way.
sectionFind sectionOf(const Library* lib, const route& r);

class Browses : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The App owns the browse pages")
  // The views that draw the home feed's own card kinds, by row kind (as a
  // decimal key); a kind without one is drawn by its plain stand-in.
  Q_PROPERTY(QVariantMap kindViews READ kindViews NOTIFY kindViewsChanged)

 public:
  explicit Browses(App& app);

  // Starts loading a browse page of lib unless it is on its way, or held
  // for 30 s or less and not forced. Returns at once. At most 24 pages are
  // held; the page just asked for and the one on screen are never dropped.
  void loadBrowse(Library* lib, const std::string& pageId, bool force);

  // Fills a card kind's view (subsystems that bring the home feed's cards).
  void registerKind(int kind, const QUrl& view);
  QVariantMap kindViews() const { return kindViews_; }

  // Opens the browse page of the current source ("See All", link cards).
  Q_INVOKABLE void openBrowse(const QString& pageId);
  // Opens a section of a page (an empty id: the home feed) as its own page.
  Q_INVOKABLE void openSection(const QString& pageId, int index);
  // Opens an artist page of the current source (artist cards).
  Q_INVOKABLE void openArtist(const QString& id);
  // Asks the shown browse page again, forced.
  Q_INVOKABLE void retry(const QString& pageId);

  // The browse page shown now, when it is lib's.
  std::string onScreen(const Library* lib) const;

 Q_SIGNALS:
  void kindViewsChanged();

 private:
  App& app_;
  QVariantMap kindViews_;
  // Tells apart the loads of one page id: an answer whose load is no longer
  // its entry's (evicted, or asked again after a forget) is dropped.
  uint64_t loads_ = 0;
};

}  // namespace vozo::app

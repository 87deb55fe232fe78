// Search: the dialog's text, quick results and suggestion chips, each
// debounced and guarded by a generation so that only the latest text's
// answer shows; the search page's cached searches, fetched page by page; the
// search history. Owned by the App, reached from QML as `App.search`.
//
// Threads: UI thread only; worker answers come back through App::post.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/core/search_state.h"

namespace vozo::app {

class App;
class Library;
struct route;

class Search : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The text the dialog shows.
  Q_PROPERTY(QString query READ queryText WRITE setQueryText NOTIFY queryChanged)
  // The quick results as the dialog draws them, one map a row (id, name,
  // line, end, cover). A click acts on these, not on what arrived since.
  Q_PROPERTY(QVariantList quickTracks READ quickTracks NOTIFY quickChanged)
  Q_PROPERTY(QVariantList quickAlbums READ quickAlbums NOTIFY quickChanged)
  Q_PROPERTY(QVariantList quickPlaylists READ quickPlaylists NOTIFY quickChanged)
  // What the results say while they hold no row: loading, the failure or
  // "Nothing found"; empty while rows show.
  Q_PROPERTY(QString quickMessage READ quickMessage NOTIFY quickChanged)
  // At most five chips for the text shown; none unless held for that text.
  Q_PROPERTY(QStringList chips READ chips NOTIFY chipsChanged)
  // The first six recent searches.
  Q_PROPERTY(QStringList recent READ recent NOTIFY recentChanged)
  // The source badge: the library's name, the program's for the local one.
  Q_PROPERTY(QString sourceName READ sourceName NOTIFY sourceNameChanged)

 public:
  explicit Search(App& app);

  // The dialog's text.
  const std::string& query() const { return query_; }
  void setQuery(const std::string& text);
  QString queryText() const { return QString::fromStdString(query_); }
  void setQueryText(const QString& text) { setQuery(text.toStdString()); }

  // Opens the search dialog over everything else, when the current source
  // searches.
  Q_INVOKABLE void openSpotlight();
  // Searches the trimmed text after the debounce; an empty text clears.
  Q_INVOKABLE void runQuickSearch(const QString& text);
  Q_INVOKABLE void cancelQuickSearch();
  void suggest(const std::string& text);
  Q_INVOKABLE void suggest(const QString& text) { suggest(text.toStdString()); }
  Q_INVOKABLE void dismissSuggestions();
  // The dialog's submit step: Enter, "Show All", a chip or a recent search.
  Q_INVOKABLE void submitSearch(const QString& text);
  // A click on row `index` of a kind ("track", "album", "playlist") as drawn.
  Q_INVOKABLE void pickQuick(const QString& kind, int index);
  // The clear button: no text, no results, no remembered search for the
  // source, and off the search page.
  Q_INVOKABLE void clear();
  Q_INVOKABLE void clearSearchHistory();

  // The search page: opens it for the trimmed text in the kind last shown
  // for the source.
  void search(const std::string& text);
  void searchFor(route r);
  void loadSearch(bool force, const route& r);
  void moreResults(Library* lib, const route& r);
  void rememberSearch(const std::string& text);

  // What the dialog keeps: the latest text's quick results and suggestions.
  const quickSearchState& quick() const { return quick_; }
  const suggestState& suggestions() const { return suggestions_; }
  // At most five chips for the text; none unless held for that text.
  QStringList chipsFor(const QString& text) const;

  QVariantList quickTracks() const;
  QVariantList quickAlbums() const;
  QVariantList quickPlaylists() const;
  QString quickMessage() const;
  QStringList chips() const { return chipsFor(queryText()); }
  QStringList recent() const;
  QString sourceName() const;

  // The debounce of quick searches and suggestions; none for the sources'
  // own. Benchmarks set it to zero.
  void setDebounce(std::optional<std::chrono::milliseconds> d) { debounce_ = d; }

 Q_SIGNALS:
  void queryChanged();
  void quickChanged();
  void chipsChanged();
  void recentChanged();
  void sourceNameChanged();

 private:
  // Hands the quick state to the dialog: what it draws from now on.
  void publishQuick();
  void publishSuggestions();
  void quickFired();
  void suggestFired();

  App& app_;
  std::string query_;
  quickSearchState quick_;
  // What the dialog drew last: clicks act on it.
  quickSearchState drawn_;
  suggestState suggestions_;
  std::optional<std::chrono::milliseconds> debounce_;
  QTimer quickTimer_, suggestTimer_;
  searchAsk pendingQuick_, pendingSuggest_;
};

}  // namespace vozo::app

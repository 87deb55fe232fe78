/*
 * Turns the stored settings, the libraries and the cache state into the sections, rows and
 * controls of the settings window, and carries the user's actions back. sections() describes
 * everything, and refresh() compares a key of what the content depends on and, when it differs,
 * refills the row lists and the map of controls. Views then read a control's state by its key, and
 * pick(), flip() and press() run its callbacks, which edit the settings and report the change.
 * SettingState follows one control and signals only when a value it holds differs.
 */
#include "app/core/settings_window.h"
#include "app/kit/kit.h"
#include "app/core/song_cache_use.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>

#include <algorithm>
#include <system_error>

#include "app/core/app.h"
#include "app/core/shell.h"
#include "app/core/router.h"
#include "app/core/library.h"
#include "app/core/sources.h"
#include "app/core/menus.h"
#include "app/core/tray.h"
#include "app/core/window_placement.h"
#include "app/kit/retro_pictures.h"
#include "i18n/i18n.h"
#include "music/log.h"
#include "player/player.h"
#include "plugin/plugin.h"

namespace vozo::app {

namespace fs = std::filesystem;
using i18n::T;
using i18n::Tf;

// Held in a variable, so that another opener can take the place of the desktop's; openFolder()
// goes through it.
std::function<bool(const QUrl&)> openDesktopUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

// The folder is made with its missing parents, and its mode is set to 0755 even if it was there
// before. An error from either step stays in `ec`, and the opening is tried all the same.
void openFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (!ec) {
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec,
                    ec);
  }
  openDesktopUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

namespace {

// open() restores and savePlace() saves under this name; with two different names the place would
// not be found again.
constexpr char kPlacementKey[] = "settings-pages";

struct option {
  const char* value;
  const char* label;
};
constexpr option kStyles[] = {{"", "Cover"}, {"vinyl", "Vinyl"}, {"cassette", "Cassette"}};
constexpr option kAppearances[] = {{"system", "System"}, {"light", "Light"}, {"dark", "Dark"}};
constexpr option kQualities[] = {{"standard", "Standard"}, {"high", "High"}, {"lossless", "Lossless"}};
struct cacheSize {
  int64_t mb;
  const char* label;
};
// Sizes in megabytes, so 5120 is 5 * 1024, shown as 5 GB. The order counts: the cache row falls
// back to position 2, which is 2048, the default of `cacheMB`.
constexpr cacheSize kCacheSizes[] = {{0, "Off"}, {1024, "1 GB"}, {2048, "2 GB"}, {5120, "5 GB"}, {10240, "10 GB"}};
// The languages by their own names, never translated.
constexpr option kLanguages[] = {{"en", "English"}, {"zh-CN", "简体中文"}};

// The labels are translated at each call, so rows made after a change of language carry the new
// texts.
template <size_t N>
std::vector<std::string> labels(const option (&opts)[N]) {
  std::vector<std::string> out;
  for (const option& o : opts) out.push_back(T(o.label));
  return out;
}

// The position of `value` among the options, or `fallback` when it is none.
template <size_t N>
int positionOf(const option (&opts)[N], const std::string& value, int fallback) {
  for (size_t i = 0; i < N; ++i) {
    if (value == opts[i].value) return static_cast<int>(i);
  }
  return fallback;
}

// The comments row asks this inside its `build`, which refresh() reaches only after its key check.
// That is why the key holds libsRev_: without it, a new library with the capability would not
// bring the row.
bool anyCan(const App& app, std::string_view cap) {
  return std::any_of(app.sources()->libs().begin(), app.sources()->libs().end(), [&](const Library* l) { return l->can(cap); });
}

settingsControl toggle(std::string key, std::function<bool()> on, std::function<void(bool)> flip) {
  settingsControl c;
  c.kind = settingsControlKind::toggle;
  c.key = std::move(key);
  c.on = std::move(on);
  c.flip = std::move(flip);
  return c;
}

// A segmented row over a table of options stored in a text setting.
template <size_t N>
settingsControl segmented(App& app, std::string key, const option (&opts)[N], std::string settings::*field,
                          int fallback, std::function<void(const std::string&)> after = {}) {
  settingsControl c;
  c.kind = settingsControlKind::segmented;
  c.key = std::move(key);
  c.options = labels(opts);
  // The closures keep references to `app` and `opts` and run long after this function returns, so
  // `opts` must be a table that outlives the control, as the constant ones above do.
  c.index = [&app, &opts, field, fallback] { return positionOf(opts, app.settings().*field, fallback); };
  c.pick = [&app, &opts, field, after = std::move(after)](int i) {
    // An index outside the table changes nothing: with three options, -1 and 3 both return here.
    if (i < 0 || i >= static_cast<int>(N)) return;
    app.editSettings().*field = opts[i].value;
    app.changed();
    // Runs after the setting is stored and reported, and gets the stored value ("vinyl"), not the
    // translated label.
    if (after) after(opts[i].value);
  };
  return c;
}

}  // namespace

// Each outside change is answered by bump() and then refresh(): the first has values read again
// through the existing controls, the second remakes the rows only if the content key differs.
SettingsWindow::SettingsWindow(App& app, std::function<std::vector<std::string>()> systemLanguages)
    : QObject(&app), app_(app), systemLanguages_(std::move(systemLanguages)), groups_(new kit::KeyedList(this)) {
  // The pictures are handed to the app's worker through the given runner, so picking a style does
  // not wait for them.
  renderArt_ = [this](const std::string& style) {
    kit::warmRetroArt(style, [this](std::function<void()> task) { app_.runWorker(std::move(task)); });
  };
  connect(&app_, &App::settingsChanged, this, [this] {
    bump();
    refresh();
  });
  connect(app_.sources(), &Sources::librariesChanged, this, [this] {
    // The content key holds this count in place of the libraries themselves; raising it is what
    // makes the key differ.
    ++libsRev_;
    bump();
    refresh();
  });
  // The rows stay made across a change: Clear reads its state again.
  connect(app_.songCache(), &SongCacheUse::usedChanged, this, [this] {
    bump();
    refresh();
  });
  // The window may still be open when the application quits, so its place is saved then as well as
  // when it is hidden.
  if (auto* core = QCoreApplication::instance()) {
    connect(core, &QCoreApplication::aboutToQuit, this, &SettingsWindow::savePlace);
  }
}

// Hidden windows wait in closed_ for their deleteLater(), and the QPointer is null for those
// already gone. The rest are disconnected before they are deleted: otherwise a window hidden by
// its own deletion could run the visibility handler, which appends to closed_ during this loop.
SettingsWindow::~SettingsWindow() {
  if (window_) closed_.push_back(window_);
  for (const QPointer<QQuickWindow>& w : closed_) {
    if (!w) continue;
    w->disconnect(this);
    delete w.data();
  }
}

// The former object is disconnected first, so that it no longer causes refreshes and giving the
// same one twice does not connect it twice. Null is accepted and leaves the podcasts section out.
void SettingsWindow::setCaptions(CaptionsFacts* facts) {
  if (captions_) captions_->disconnect(this);
  captions_ = facts;
  if (facts) {
    connect(facts, &CaptionsFacts::factsChanged, this, [this] {
      bump();
      refresh();
    });
  }
  bump();
  refresh();
}

// SettingState reads its control again on this signal; no row is remade by it.
void SettingsWindow::bump() {
  ++rev_;
  Q_EMIT revChanged();
}

// The id is stored unchecked: refresh() shows the first section when no section has it.
void SettingsWindow::setPage(const QString& id) {
  const std::string v = id.toStdString();
  if (v == page_) return;
  page_ = v;
  Q_EMIT pageChanged();
  refresh();
}

void SettingsWindow::setQuery(const QString& text) {
  const std::string v = text.toStdString();
  if (v == query_) return;
  query_ = v;
  Q_EMIT queryChanged();
  refresh();
}

// While a query stands, the search decides what is shown and the page does not. The query is
// therefore cleared as well, or the choice would have no visible effect.
void SettingsWindow::choose(const QString& id) {
  setQuery({});
  setPage(id);
}

// Section titles are translated here, but rows only when `build` runs, which keeps the many
// refresh() calls that end at the key check short. The closures refer to the app and this object,
// so they must not outlive them.
std::vector<settingsSection> SettingsWindow::sections() {
  App& app = app_;
  std::vector<settingsSection> out;

  out.push_back({"general", T("General"), "settings", [this, &app](const settingsRowFn& row, const settingsBlockFn&) {
                   row(T("Language"), "", [this, &app] {
                     settingsControl c;
                     c.kind = settingsControlKind::select;
                     c.key = "language";
                     c.options = {T("Follow System")};
                     for (const option& l : kLanguages) c.options.push_back(l.label);
                     // "Follow System" comes before the table, so positions shift by one: "zh-CN"
                     // is 1 in kLanguages and 2 here, while "system" is not in the table and gives
                     // -1 + 1 = 0.
                     c.index = [&app] { return positionOf(kLanguages, app.settings().language, -1) + 1; };
                     c.pick = [this](int i) {
                       // The shift undone: 2 picks kLanguages[1], and a negative index or one past
                       // the table meets neither test. setLanguage() is used rather than a plain
                       // edit because menus, tray and translated texts have to follow.
                       if (i == 0) setLanguage("system");
                       if (i >= 1 && i <= static_cast<int>(std::size(kLanguages))) setLanguage(kLanguages[i - 1].value);
                     };
                     return c;
                   });
                   row(T("Appearance"), "",
                       [&app] { return segmented(app, "appearance", kAppearances, &settings::appearance, 0); });
                   row(T("Now Playing Style"),
                       T("Show the song playing as its cover, or as a record or a cassette turning as it plays"),
                       [this, &app] {
                         return segmented(app, "player-style", kStyles, &settings::playerStyle, 0,
                                          [this](const std::string& style) { startArt(style); });
                       });
                 }});

  out.push_back({"playback", T("Playback"), "volume", [&app](const settingsRowFn& row, const settingsBlockFn&) {
                   // A stored quality that is not in the table shows as position 1, "High", which
                   // is also the field's default.
                   row(T("Quality"), T("What's asked of plugins that have a choice, from the next song on"),
                       [&app] { return segmented(app, "quality", kQualities, &settings::quality, 1); });
                   if (anyCan(app, "comments")) {
                     row(T("Top Comments in Quiet Parts"),
                         T("In intros, breaks and outros, a song's top comments show in place of the lyrics"), [&app] {
                           return toggle(
                               "hot-comments", [&app] { return app.settings().hotComments; },
                               [&app](bool on) {
                                 app.editSettings().hotComments = on;
                                 app.changed();
                               });
                         });
                   }
                   row(T("Even Out Loudness"),
                       T("Adjust each song's volume by what its plugin measured of it, for them to sound as loud as "
                         "each other"),
                       [&app] {
                         return toggle(
                             "normalize", [&app] { return app.settings().normalize; },
                             [&app](bool on) {
                               app.editSettings().normalize = on;
                               // The gain of the song playing follows at once.
                               if (app.pl()) app.pl()->SetVolume(app.volume());
                               app.changed();
                             });
                       });
                 }});

  out.push_back({"cache", T("Cache"), "database", [&app](const settingsRowFn& row, const settingsBlockFn&) {
                   // The usage is part of the help text, fixed when the row is described. The
                   // content key includes the used size so that the text is made again when it
                   // moves.
                   row(T("Song Cache"),
                       Tf("Songs from elsewhere are kept here to play again at once, without the network. %s",
                          app.songCache()->usage().toStdString()),
                       [&app] {
                         settingsControl c;
                         c.kind = settingsControlKind::select;
                         c.key = "cache";
                         for (const cacheSize& s : kCacheSizes) c.options.push_back(T(s.label));
                         c.index = [&app] {
                           for (size_t i = 0; i < std::size(kCacheSizes); ++i) {
                             if (kCacheSizes[i].mb == app.settings().cacheMB) return static_cast<int>(i);
                           }
                           // A stored size outside the table, say 3000, shows as 2 GB; the stored
                           // number stays until the user picks another.
                           return 2;
                         };
                         c.pick = [&app](int i) {
                           if (i < 0 || i >= static_cast<int>(std::size(kCacheSizes))) return;
                           app.editSettings().cacheMB = kCacheSizes[i].mb;
                           app.changed();
                           // The call carries no size, so the new one has to be stored before it.
                           app.songCache()->applyLimit();
                         };
                         return c;
                       });
                   row(T("Clear the Cache"), T("Delete all the songs kept here"), [&app] {
                     settingsControl c;
                     c.kind = settingsControlKind::capsule;
                     c.key = "clear-cache";
                     c.label = T("Clear");
                     c.disabled = [&app] { return app.songCache()->used() <= 0; };
                     c.click = [&app] { app.songCache()->clear(); };
                     return c;
                   });
                 }});

  // The section needs caption facts that say it is offered and a library that can do "shows"; its
  // rows are described by the captions object, not here.
  if (captions_ && captions_->facts().offered && anyCan(app, "shows")) {
    out.push_back({"podcasts", T("Podcasts"), "podcast",
                   [c = captions_](const settingsRowFn& row, const settingsBlockFn&) {
                     if (c) c->rows(row);
                   }});
  }

  out.push_back({"experiments", T("Experiments"), "flask", [&app](const settingsRowFn& row, const settingsBlockFn&) {
                   // The pointer to member lets one closure serve several switches. It is captured
                   // by value in each row, since the control may be made after this local has
                   // gone.
                   auto flag = [&app](std::string key, bool settings::*field) {
                     return toggle(
                         std::move(key), [&app, field] { return app.settings().*field; },
                         [&app, field](bool on) {
                           app.editSettings().*field = on;
                           app.changed();
                         });
                   };
                   row(T("Smoke on the Progress Bar"),
                       T("The progress bar turns into a light trailing smoke, moving with the music. Uses a little "
                         "more power."),
                       [flag] { return flag("smoke", &settings::smoke); });
                   row(T("Fog Backdrop"),
                       T("Now Playing's backdrop turns into fog in the cover's colors, rising with the bass. Still "
                         "being polished; uses a little more power."),
                       [flag] { return flag("fog", &settings::fog); });
                   row(T("Grow From the Cover"),
                       T("Now Playing opens out of the cover in the player bar and shrinks back into it, rather than "
                         "sliding up from the bottom"),
                       [flag] { return flag("grow-from-cover", &settings::growFromCover); });
                 }});

  out.push_back({"about", T("About"), "music-2", [&app](const settingsRowFn& row, const settingsBlockFn& block) {
                   // The title serves the search, so typing the version number finds this section.
                   // Trimming drops the space left over when the version is empty.
                   block((QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion())
                             .trimmed()
                             .toStdString(),
                         "about");
                   row(T("Plugins"), T("Browse plugins or connect more music sources."), [&app] {
                     settingsControl c;
                     c.kind = settingsControlKind::capsule;
                     c.key = "open-plugins";
                     c.label = T("Open Plugins");
                     c.icon = "store";
                     c.primary = true;
                     c.click = [&app] { app.router().openPlugins(); };
                     return c;
                   });
                 }});
  return out;
}

// Cheap to call after anything that may matter: the sidebar and the content each have a key, and
// each is remade only when its own key differs. The sidebar comes first because it may change
// while the content does not.
void SettingsWindow::refresh() {
  std::vector<settingsSection> all = sections();
  // The sidebar: rebuilt when the language or the sections present change.
  std::string nav = app_.settings().language;
  // The key reads like "en", then a line "general", tab, "General" for each section, so a section
  // that comes, goes or is retitled alters it.
  for (const settingsSection& s : all) nav += '\n' + s.id + '\t' + s.title;
  if (nav != navKey_) {
    navKey_ = nav;
    sectionList_.clear();
    for (const settingsSection& s : all) {
      sectionList_.append(QVariantMap{{"id", QString::fromStdString(s.id)},
                                      {"title", QString::fromStdString(s.title)},
                                      {"icon", QString::fromStdString(s.icon)}});
    }
    if (window_) window_->setTitle(QString::fromStdString(T("Settings")));
    Q_EMIT sectionsChanged();
  }

  contentKey key;
  key.page = page_;
  // The normalized query goes into the key, so "Fog" and " fog " count as the same search and
  // typing a trailing space remakes nothing.
  key.query = settingsQuery(query_);
  key.lang = app_.settings().language;
  key.libsRev = libsRev_;
  key.cacheUsed = app_.songCache()->used();
  // The section can come or go with the caption facts while the libraries stay as they are, so its
  // presence is a part of the key of its own.
  key.podcasts = std::any_of(all.begin(), all.end(), [](const settingsSection& s) { return s.id == "podcasts"; });
  // What the caption rows show, not how often the captions moved: a download
  // or a transcription reports many times a second.
  if (captions_) key.captions = captions_->facts();
  // While built_ is false an equal key does not end the call; setLanguage() relies on that.
  if (built_ && key == key_) return;
  built_ = true;
  key_ = key;

  // Falls back to the first section for an unknown page, leaving page_ as it was; shown_ tells
  // which one is really shown. The pointer stays valid because `all` is not altered below.
  const settingsSection* chosen = all.empty() ? nullptr : &all.front();
  for (const settingsSection& s : all) {
    if (s.id == page_) chosen = &s;
  }
  shown_ = chosen ? chosen->id : std::string();
  searching_ = !key.query.empty();
  heading_ = searching_ ? T("Search Results") : (chosen ? chosen->title : std::string());

  // Every section's rows stay made, the ones not asked for hidden: a search
  // typed a key at a time, or a click in the sidebar, only shows and hides.
  controls_.clear();
  content_.clear();
  std::vector<kit::KeyedList::entry> groups;
  bool firstGroup = true;
  for (const settingsSection& s : all) {
    // In a search each section is judged by its own texts, so several groups can show at once;
    // otherwise just the chosen one does.
    const bool shownGroup = searching_ ? settingsFinds(s, key.query) : chosen && s.id == chosen->id;
    const std::string heading = searching_ ? s.title : std::string();
    std::set<QString> matching;
    if (shownGroup) {
      // The keys of the matching rows are gathered first, then the loop below walks all rows with
      // no query and looks each up. Both must form the key alike. The "block:" prefix keeps a
      // block's component apart from a control of the same name.
      for (const settingsEntry& e : settingsEntries(s, key.query)) {
        matching.insert(e.block ? "block:" + QString::fromStdString(e.component) : QString::fromStdString(e.control.key));
      }
    }
    QVariantList rows;
    std::vector<kit::KeyedList::entry> keyed;
    bool firstRow = true;
    for (settingsEntry& e : settingsEntries(s, {})) {
      QVariantMap r{{"block", e.block},
                    {"label", QString::fromStdString(e.label)},
                    {"help", QString::fromStdString(e.help)}};
      QString rowKey;
      if (e.block) {
        r["component"] = QString::fromStdString(e.component);
        rowKey = "block:" + QString::fromStdString(e.component);
      } else {
        const settingsControl& c = e.control;
        // Indexed by the value of settingsControlKind, so the order must follow that enum: capsule
        // is 3 and gives "capsule", toggle is 0 and gives "switch".
        static constexpr const char* kKinds[] = {"switch", "select", "segmented", "capsule", "text"};
        QStringList options;
        for (const std::string& o : c.options) options.append(QString::fromStdString(o));
        r["kind"] = QString(kKinds[static_cast<int>(c.kind)]);
        r["key"] = QString::fromStdString(c.key);
        r["options"] = options;
        r["buttonLabel"] = QString::fromStdString(c.label);
        r["icon"] = QString::fromStdString(c.icon);
        r["primary"] = c.primary;
        rowKey = QString::fromStdString(c.key);
        // `c` refers to the object moved from here, so everything read from it must come before.
        // All sections share this map: a key used twice would leave only the later control
        // reachable.
        controls_[rowKey] = std::move(e.control);
      }
      const bool shownRow = matching.count(rowKey) > 0;
      // content_ takes the visible rows alone, copied before the two flags are added; the keyed
      // list takes every row with them.
      if (shownRow) rows.append(r);
      r["shown"] = shownRow;
      // Marks the first visible row, not the first described: a search for "fog" in English hides
      // the smoke row and marks the fog row.
      r["first"] = shownRow && firstRow;
      if (shownRow) firstRow = false;
      keyed.push_back({rowKey, r});
    }
    const QString id = QString::fromStdString(s.id);
    // The reference into the map stores a new list in place. Each section keeps its list from one
    // build to the next, even while the section is absent, and this object owns it as parent.
    kit::KeyedList*& list = rowLists_[id];
    if (!list) list = new kit::KeyedList(this);
    list->set(std::move(keyed));
    if (shownGroup) {
      content_.append(QVariantMap{{"id", id}, {"heading", QString::fromStdString(heading)}, {"rows", rows}});
    }
    // Hidden sections are added too, with `shown` false, so that a later search or page change has
    // their rows ready.
    groups.push_back({id, QVariantMap{{"id", id},
                                      {"heading", QString::fromStdString(heading)},
                                      {"shown", shownGroup},
                                      {"first", shownGroup && firstGroup},
                                      {"rows", QVariant::fromValue(static_cast<QObject*>(list))}}});
    if (shownGroup) firstGroup = false;
  }
  groups_->set(std::move(groups));
  // Counts real builds; calls ended by the key check do not reach it.
  ++contentBuilds_;
  Q_EMIT contentChanged();
}

// Translated when called, so the map must be asked for again after a change of language.
QVariantMap SettingsWindow::texts() const {
  return {{"title", QString::fromStdString(T("Settings"))},
          {"search", QString::fromStdString(T("Search"))},
          {"searchLabel", QString::fromStdString(T("Search Settings"))},
          {"none", QString::fromStdString(T("No settings found"))},
          {"close", QString::fromStdString(T("Close"))},
          {"minimize", QString::fromStdString(T("Minimize"))},
          {"maximize", QString::fromStdString(T("Maximize"))},
          {"currentVersion", QString::fromStdString(Tf("Current Version %s",
                                                       QCoreApplication::applicationVersion().toStdString()))},
          {"name", QCoreApplication::applicationName()},
          {"version", QCoreApplication::applicationVersion()}};
}

// Null for an unknown key. The pointer lasts only until refresh() next remakes the content, so it
// must not be kept.
const settingsControl* SettingsWindow::control(const QString& key) const {
  auto it = controls_.find(key);
  return it == controls_.end() ? nullptr : &it->second;
}

// An unknown key, a control without a position and a negative position all give 0, the first
// option.
int SettingsWindow::indexOf(const QString& key) const {
  const settingsControl* c = control(key);
  return c && c->index ? std::max(c->index(), 0) : 0;
}

// A control that is missing or lacks this getter reads as off. The readers below do likewise: not
// disabled, and no text.
bool SettingsWindow::isOn(const QString& key) const {
  const settingsControl* c = control(key);
  return c && c->on && c->on();
}

bool SettingsWindow::isDisabled(const QString& key) const {
  const settingsControl* c = control(key);
  return c && c->disabled && c->disabled();
}

QString SettingsWindow::liveText(const QString& key) const {
  const settingsControl* c = control(key);
  return c && c->text ? QString::fromStdString(c->text()) : QString();
}

QString SettingsWindow::liveHelp(const QString& key) const {
  const settingsControl* c = control(key);
  return c && c->help ? QString::fromStdString(c->help()) : QString();
}

// The actions copy the control first: one may rebuild the content, which
// replaces the controls.
void SettingsWindow::pick(const QString& key, int index) {
  const settingsControl* c = control(key);
  // Whether the control is disabled is asked at the moment of the action, since the view may still
  // show an earlier state.
  if (!c || !c->pick || isDisabled(key)) return;
  auto f = c->pick;
  f(index);
}

void SettingsWindow::flip(const QString& key, bool on) {
  const settingsControl* c = control(key);
  if (!c || !c->flip || isDisabled(key)) return;
  auto f = c->flip;
  f(on);
}

void SettingsWindow::press(const QString& key) {
  const settingsControl* c = control(key);
  if (!c || !c->click || isDisabled(key)) return;
  auto f = c->click;
  f();
}

// insert() reports true only for a new style, so picking vinyl, cassette and vinyl again starts
// the work twice, not three times.
void SettingsWindow::startArt(const std::string& style) {
  if (style.empty() || !artStarted_.insert(style).second) return;
  if (renderArt_) renderArt_(style);
}

// The order matters: the choice is stored, resolved against the system's languages and set in the
// kit before changed(), so that whatever rebuilds its texts on that signal finds the new language
// in place.
void SettingsWindow::setLanguage(const std::string& language) {
  app_.editSettings().language = language;
  const std::vector<std::string> preferred = systemLanguages_ ? systemLanguages_() : std::vector<std::string>{};
  kit::Kit::instance()->setLanguage(i18n::Resolve(language, preferred));
  app_.changed();
  // Without a main window the menus and the tray are left as they are.
  if (app_.win()) {
    app_.shell()->menus()->rebuild();
    app_.shell()->tray().refresh();
  }
  if (window_) window_->setTitle(QString::fromStdString(T("Settings")));
  for (Library* l : app_.sources()->libs()) {
    if (l->id == "local") {
      app_.sources()->libraryChanged(l);
      break;
    }
  }
  Library* cur = app_.sources()->current();
  // The cast gives null for a source that is not a plugin, and then the current library is not
  // reported.
  if (cur && std::dynamic_pointer_cast<plugin::Plugin>(cur->src)) app_.sources()->libraryChanged(cur);
  // The texts of the content changed with the language even where the
  // stored setting did not ("system" to "system").
  built_ = false;
  // Cleared so that the sidebar is remade and announced along with the content.
  navKey_.clear();
  refresh();
}

// Keeps a single window: a second call brings the existing one forward. A new one needs the main
// window, whose QML engine it shares, and without either nothing opens. The cache is measured at
// each opening so that the usage shown is current.
void SettingsWindow::open() {
  QQuickWindow* main = app_.win();
  if (!main) return;
  app_.songCache()->measure();
  if (window_) {
    if (window_->windowStates() & Qt::WindowMinimized) {
      // Clears the minimized bit alone, so a window that was also maximized stays maximized.
      window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
    return;
  }
  QQmlEngine* engine = qmlEngine(main);
  if (!engine) return;
  // Comes before the view is created, so that its first bindings find the content filled.
  refresh();
  QQmlComponent component(engine);
  component.setData("import Vozo\nSettingsView {}", QUrl());
  QObject* made = component.create();
  auto* window = qobject_cast<QQuickWindow*>(made);
  // Covers both a failed creation, where `made` is null and the delete does nothing, and a root
  // object that is not a window.
  if (!window) {
    log::Printf("app: settings window: %s", component.errorString().toStdString());
    delete made;
    return;
  }
  window_ = window;
  window->setTitle(QString::fromStdString(T("Settings")));
  // Done before show(), so that the window appears at its old place instead of jumping there.
  placement::restore(*window, app_.folders().userDataDir("window-state.json"), kPlacementKey);
  // Hiding ends the window, however it came about. The place is saved first because savePlace()
  // does nothing once window_ is null. The deletion is deferred because the window is still
  // sending this signal, and closed_ lets the destructor find it if that deletion has not happened
  // by then.
  connect(window, &QWindow::visibleChanged, this, [this, window] {
    if (window->isVisible()) return;
    savePlace();
    window_ = nullptr;
    closed_.push_back(window);
    window->deleteLater();
    Q_EMIT windowChanged();
  });
  Q_EMIT windowChanged();
  window->show();
  window->raise();
  window->requestActivate();
}

void SettingsWindow::close() {
  // Only asks the window to close; the clean-up follows in the visibility handler once it is
  // hidden.
  if (window_) window_->close();
}

void SettingsWindow::savePlace() {
  if (window_) placement::save(*window_, app_.folders().userDataDir("window-state.json"), kPlacementKey);
}

// The old connection is dropped before the new one is made, so just one window causes reads. Null
// is allowed and resets the values through read().
void SettingState::setWindow(SettingsWindow* w) {
  if (window_ == w) return;
  disconnect(watch_);
  window_ = w;
  if (w) watch_ = connect(w, &SettingsWindow::revChanged, this, &SettingState::read);
  Q_EMIT watchChanged();
  read();
}

void SettingState::setKey(const QString& key) {
  if (key_ == key) return;
  key_ = key;
  Q_EMIT watchChanged();
  read();
}

void SettingState::read() {
  if (building_) return;
  const bool on = window_ && window_->isOn(key_);
  // -1 says that there is no window, whereas a window without the key gives 0.
  const int index = window_ ? window_->indexOf(key_) : -1;
  const bool disabled = window_ && window_->isDisabled(key_);
  QString text = window_ ? window_->liveText(key_) : QString();
  QString help = window_ ? window_->liveHelp(key_) : QString();
  // revChanged comes for any setting and for each progress report, so the values are compared and
  // most readings can end here without waking the bindings.
  if (on == on_ && index == index_ && disabled == disabled_ && text == liveText_ && help == liveHelp_) return;
  // Stored before the signal, so that listeners read the new values.
  on_ = on, index_ = index, disabled_ = disabled;
  liveText_ = std::move(text), liveHelp_ = std::move(help);
  Q_EMIT changed();
}

}  // namespace vozo::app

#include "moc_settings_window.cpp"

/*
 * Backs the plug-ins page with two keyed lists, one of the installed libraries and one of the
 * community registry's entries, each narrowed by its own search text. Changes in Sources or the
 * settings rebuild the installed list, while a worker fetches the registry and posts it back to
 * fill the other. Per-library and per-entry answers are worked out on request from Sources, the
 * installer and the loaded index. Bumped revision counters tell views to ask again, so the state
 * behind an answer has to change before its signal goes out.
 */
#include "app/core/plugin_page.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/plugin_installer.h"
#include "app/core/router.h"
#include "app/core/store.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/log.h"
#include "plugin/plugin.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

// How long an index that gave entries stays fresh.
constexpr auto kFresh = 1h;

// Strips ASCII blanks only, so a setting holding just spaces or a newline counts as empty in
// setupNotice.
std::string trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// A row's identity is the library object's address in hex, not its id, so a reloaded plug-in with
// the same id but a new object can get a new row.
QString key(const Library* lib) { return QString::number(reinterpret_cast<quintptr>(lib), 16); }

// Clamping comes first because the OKLCH matrix can give channels below 0 or above 1 for strong
// colours. Near black the curve is a straight line, above that a power: 0 stays 0, and 1 gives
// 1.055 - 0.055 = 1.
double linearToSrgb(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Turns hue and chroma into the a and b axes, gets the cone responses by cubing, and mixes them
// into linear red, green and blue. The hue may run past 360 since sine and cosine repeat.
QColor oklch(double l, double c, double hueDegrees) {
  const double h = hueDegrees * M_PI / 180;
  const double a = c * std::cos(h), b = c * std::sin(h);
  const double l_ = l + 0.3963377774 * a + 0.2158037573 * b;
  const double m_ = l - 0.1055613458 * a - 0.0638541728 * b;
  const double s_ = l - 0.0894841775 * a - 1.2914855480 * b;
  const double L = l_ * l_ * l_, M = m_ * m_ * m_, S = s_ * s_ * s_;
  const double r = 4.0767416621 * L - 3.3077115913 * M + 0.2309699292 * S;
  const double g = -1.2684380046 * L + 2.6097574011 * M - 0.3413193965 * S;
  const double bl = -0.0041960863 * L - 0.7034186147 * M + 1.7076147010 * S;
  return QColor::fromRgbF(static_cast<float>(linearToSrgb(r)), static_cast<float>(linearToSrgb(g)),
                          static_cast<float>(linearToSrgb(bl)));
}

std::string avatarOf(std::string_view owner) {
  const QByteArray path = QUrl::toPercentEncoding(QString::fromUtf8(owner.data(), static_cast<qsizetype>(owner.size())));
  return std::string(kGitHubWeb) + path.toStdString() + ".png?size=120";
}

}  // namespace

// pluginIcon calls through this variable, so assigning another function changes where avatars come
// from.
std::function<std::string(std::string_view)> githubAvatarURL = avatarOf;

// "1.2" becomes "v1.2", "v1.2" is kept as it is, and an empty version stays empty instead of
// showing a lone "v".
std::string versionLabel(std::string_view version) {
  if (version.empty()) return {};
  if (version.front() == 'v') return std::string(version);
  return "v" + std::string(version);
}

// A 32-bit FNV-1a hash, reduced to 0 to 359, so an id keeps its colour between runs, which
// std::hash does not promise. The bytes are read as unsigned, otherwise non-ASCII ones would be
// sign-extended and give another hue. An empty id yields 61.
int monogramHue(std::string_view id) {
  uint32_t h = 2166136261u;
  for (unsigned char c : id) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h % 360);
}

// Goes through UCS-4 so that a first character outside the basic plane is taken whole and not cut
// to half a surrogate pair. A blank name gives "?".
QString monogramLetter(const QString& name) {
  const QString t = name.trimmed();
  if (t.isEmpty()) return QStringLiteral("?");
  const char32_t first = t.toUcs4().front();
  return QString::fromUcs4(&first, 1).toUpper();
}

std::pair<QColor, QColor> monogramStops(int hue) { return {oklch(0.66, 0.12, hue), oklch(0.52, 0.14, hue + 20)}; }

// The plug-in's own icon file wins over the GitHub owner's avatar. The result is empty for the
// local library, and for a plug-in with neither.
std::string pluginIcon(const Library* lib) {
  auto p = pluginOf(lib);
  if (!p) return {};
  const std::filesystem::path icon = p->IconFile();
  if (!icon.empty()) return QUrl::fromLocalFile(QString::fromStdString(icon.string())).toString().toStdString();
  if (auto o = githubOrigin(lib)) {
    const std::string& repo = o->Repo;
    // "owner/name" gives "owner"; without a slash, find returns npos and the whole text is used.
    return githubAvatarURL(std::string_view(repo).substr(0, repo.find('/')));
  }
  return {};
}

// An unknown category gets the same label as an empty one.
std::string categoryLabel(std::string_view category) {
  if (category == "domestic") return i18n::T("Domestic");
  if (category == "global") return i18n::T("International");
  if (category == "podcast") return i18n::T("Podcasts & Radio");
  return i18n::T("All Categories");
}

// The library's own reason wins. Otherwise the labels of blank settings are joined, so blank
// "Server" and "Token" give "Fill in Server, Token for it to work". The general sentence is left
// for when no setting is blank.
std::string setupNotice(const Library* lib, const music::Info& info) {
  if (!lib->setupReason.empty()) return lib->setupReason;
  std::string empty;
  for (const music::Setting& s : info.Settings) {
    if (!trimmed(lib->src->Setting(s.Key)).empty()) continue;
    if (!empty.empty()) empty += ", ";
    empty += s.Label;
  }
  if (!empty.empty()) return i18n::Tf("Fill in %s for it to work", empty);
  return i18n::Tf("%s needs setting up first", lib->name());
}

PluginPage::PluginPage(App& app)
    : QObject(&app), app_(app), installed_(new kit::KeyedList(this)), listings_(new kit::KeyedList(this)) {
  connect(app.sources(), &Sources::librariesChanged, this, &PluginPage::sourcesMoved);
  connect(&app, &App::settingsChanged, this, &PluginPage::sourcesMoved);
  // Leaves the rows and the cached origins alone and only makes views read their values again,
  // such as localText and folderCount.
  connect(app.sources(), &Sources::localMusicChanged, this, [this] {
    ++libsRev_;
    Q_EMIT libsRevChanged();
  });
}

void PluginPage::setMarked(std::string id) { store(this, marked_, std::move(id), &PluginPage::markedChanged); }

// The origin cache is keyed by raw pointers, so it must be emptied before the refilter, which
// fills it again: a new library could sit at a deleted one's address and inherit its origin.
void PluginPage::sourcesMoved() {
  origins_.clear();
  refilterInstalled();
  ++libsRev_;
  Q_EMIT libsRevChanged();
}

void PluginPage::bumpLibs() {
  ++libsRev_;
  Q_EMIT libsRevChanged();
}

void PluginPage::setInstalledQuery(const QString& q) {
  if (q == installedQuery_) return;
  installedQuery_ = q;
  // The list is rebuilt before the signal, so a listener already sees rows that fit the new query.
  refilterInstalled();
  Q_EMIT installedQueryChanged();
}

void PluginPage::setCommunityQuery(const QString& q) {
  if (q == communityQuery_) return;
  communityQuery_ = q;
  refilterListings();
  Q_EMIT communityQueryChanged();
}

void PluginPage::setCategory(const QString& c) {
  if (c == category_) return;
  category_ = c;
  refilterListings();
  Q_EMIT categoryChanged();
}

// Works out a library's origin once and keeps it until sourcesMoved clears the cache, so the
// returned reference must not be held beyond that. The word stays empty for a library without a
// plug-in behind it.
const PluginPage::origin& PluginPage::originOf(Library* lib) {
  auto it = origins_.find(lib);
  if (it != origins_.end()) return it->second;
  origin o;
  auto [label, link] = pluginFrom(lib);
  o.label = label;
  o.link = link;
  if (pluginOf(lib)) o.word = link.empty() ? i18n::T("From this computer") : std::string("GitHub");
  return origins_.emplace(lib, std::move(o)).first->second;
}

// Both sides are lowered through QString, so letters outside ASCII match regardless of case too. A
// query matches anywhere in the name, id and origin label joined by spaces.
void PluginPage::refilterInstalled() {
  const std::string q = QString::fromStdString(trimmed(installedQuery_.toStdString())).toLower().toStdString();
  std::vector<kit::KeyedList::entry> kept;
  for (Library* lib : app_.sources()->allLibs()) {
    // The local library gets no row while Sources has no local music object; installedCount
    // applies the same test.
    if (lib->id == "local" && !app_.sources()->local()) continue;
    if (!q.empty()) {
      std::string text = lib->name() + " " + lib->id + " " + originOf(lib).label;
      // Lets the local library be found by its translated labels as well as by its name.
      if (lib->id == "local") text += " " + i18n::T("Local Files") + " " + i18n::T("Built-in");
      if (QString::fromStdString(text).toLower().toStdString().find(q) == std::string::npos) continue;
    }
    kept.push_back({key(lib), QVariantMap{{QStringLiteral("lib"), QVariant::fromValue(lib)}}});
  }
  installed_->set(std::move(kept));
}

void PluginPage::refilterListings() {
  std::vector<kit::KeyedList::entry> kept;
  if (index_) {
    // rows_ runs parallel to index_->Plugins, and the loop below relies on equal positions.
    // Building the rows once per index means typing in the search field only copies the matching
    // ones.
    if (rows_.size() != index_->Plugins.size()) {
      rows_.clear();
      rows_.reserve(index_->Plugins.size());
      for (const plugin::RegistryEntry& e : index_->Plugins) {
        rows_.push_back({QString::fromStdString(e.ID), QVariantMap{
                                                           {QStringLiteral("id"), QString::fromStdString(e.ID)},
                                                           {QStringLiteral("name"), QString::fromStdString(e.Name)},
                                                           {QStringLiteral("version"), QString::fromStdString(e.Version)},
                                                           {QStringLiteral("description"), QString::fromStdString(e.Description)},
                                                           {QStringLiteral("category"), QString::fromStdString(e.Category)},
                                                       }});
      }
    }
    const std::string q = communityQuery_.toStdString(), c = category_.toStdString();
    for (size_t i = 0; i < index_->Plugins.size(); ++i) {
      if (index_->Plugins[i].Matches(q, c)) kept.push_back(rows_[i]);
    }
  }
  listings_->set(std::move(kept));
}

// Counts without regard to the search text, so the number holds still while the list is narrowed.
QString PluginPage::installedCount() const {
  size_t n = 0;
  for (Library* lib : app_.sources()->allLibs()) {
    if (lib->id == "local" && !app_.sources()->local()) continue;
    ++n;
  }
  return QString::number(n);
}

// Empty until an index has loaded, which keeps "not known yet" apart from a registry with 0
// entries.
QString PluginPage::communityCount() const { return index_ ? QString::number(index_->Plugins.size()) : QString(); }

void PluginPage::bumpCommunity() {
  ++communityRev_;
  Q_EMIT communityRevChanged();
}

// A zero at_ means there is nothing worth keeping: no fetch so far, a failed one, or an empty
// index. Otherwise an index fetched 59 minutes ago is kept and one fetched 60 minutes ago is
// loaded again.
void PluginPage::loadCommunity() {
  if (at_ == std::chrono::steady_clock::time_point{} || app_.clock() - at_ >= kFresh) refreshCommunity();
}

// Fetches whatever the index's age, but never twice at once, as loading_ stays set until the
// posted result arrives. After a failure the earlier index and its rows remain on show.
void PluginPage::refreshCommunity() {
  if (loading_) return;
  loading_ = true;
  failed_ = false;
  bumpCommunity();
  // Copied here so that the worker runs its own copy and does not read the member from another
  // thread.
  auto fetch = fetchRegistry_;
  App& app = app_;
  app_.runWorker([this, &app, fetch] {
    auto got = std::make_shared<Result<plugin::Registry>>(fetch());
    app.post([this, got] {
      loading_ = false;
      failed_ = !*got;
      if (!*got) {
        at_ = {};
        log::Printf("loading the plugin registry: %v", got->error());
      } else {
        index_ = std::make_shared<const plugin::Registry>(std::move(**got));
        // Needed even though refilterListings compares sizes: a new index with as many entries as
        // the old one would otherwise keep the old rows.
        rows_.clear();
        at_ = index_->Plugins.empty() ? std::chrono::steady_clock::time_point{} : app_.clock();
        refilterListings();
      }
      bumpCommunity();
    });
  });
}

// The tab lives in the route's id, which communityShown reads back; the rest of the route is kept.
void PluginPage::chooseTab(bool community) {
  route r = app_.router().shown();
  r.id = community ? "community" : "";
  app_.router().show(r);
  // The marked card's glow ends with the tab it was on.
  setMarked({});
  // Drops a reveal still waiting, so it cannot fire later for a card on the tab just left.
  app_.pluginInstaller()->takeReveal();
}

bool PluginPage::communityShown() const {
  const route& r = app_.router().shown();
  return r.page == Page::Plugins && r.id == "community";
}

bool PluginPage::isLocal(Library* lib) const { return lib && lib->id == "local"; }

// Enabled means listed in libs(); allLibs() also holds the switched-off libraries.
bool PluginPage::enabled(Library* lib) const {
  const auto& on = app_.sources()->libs();
  return lib && std::find(on.begin(), on.end(), lib) != on.end();
}

// The last enabled library cannot be switched off: with two on, either may go, and then the other
// is locked. A disabled one can always be switched on.
bool PluginPage::canSwitch(Library* lib) const { return lib && !(enabled(lib) && app_.sources()->libs().size() == 1); }

void PluginPage::setEnabled(Library* lib, bool on) {
  if (!lib || on == enabled(lib) || !canSwitch(lib)) return;
  app_.sources()->setPluginEnabled(lib, on);
}

// Returns 0 for off, 1 for signed in, 2 for signed out, and 3 when there is no sign-in state to
// show. A library that can report an account stays at 3 until accountAsked is set, so it is not
// called signed out too early.
int PluginPage::status(Library* lib) const {
  if (!lib || !enabled(lib)) return 0;
  if (lib->account) return 1;
  if (!lib->can("signIn")) return 3;
  if (lib->can("account") && !lib->accountAsked) return 3;
  return 2;
}

// Views may call this repeatedly: a load starts only when no account is known, none was asked for
// and none is under way.
void PluginPage::watchAccount(Library* lib) {
  if (!lib || !enabled(lib) || lib->account || !lib->can("account") || lib->accountAsked || lib->accountBusy) return;
  app_.pageLoads()->loadAccount(lib);
}

QString PluginPage::accountName(Library* lib) const {
  if (!lib || !enabled(lib) || !lib->account) return {};
  const std::string& n = lib->account->Name;
  return QString::fromStdString(n.empty() ? i18n::T("Signed In") : n);
}

QString PluginPage::originWord(Library* lib) { return lib ? QString::fromStdString(originOf(lib).word) : QString(); }
QString PluginPage::originLabel(Library* lib) { return lib ? QString::fromStdString(originOf(lib).label) : QString(); }
QString PluginPage::originLink(Library* lib) { return lib ? QString::fromStdString(originOf(lib).link) : QString(); }

// A label without a link describes the plug-in's origin by itself; with a link, or without a
// label, the general text is used.
QString PluginPage::description(Library* lib) {
  if (!lib) return {};
  const origin& o = originOf(lib);
  if (!o.label.empty() && o.link.empty()) return QString::fromStdString(o.label);
  return QString::fromStdString(i18n::T("Music source plugin"));
}

QString PluginPage::version(Library* lib) const {
  return lib ? QString::fromStdString(versionLabel(lib->src->Info().Version)) : QString();
}

QString PluginPage::setupHint(Library* lib) const {
  if (!lib || !enabled(lib) || !lib->needsSetup) return {};
  return QString::fromStdString(setupNotice(lib, lib->src->Info()));
}

// True when there is something to show or set: a network host, a program it may start, or a
// setting.
bool PluginPage::configurable(Library* lib) const {
  auto p = pluginOf(lib);
  if (!p) return false;
  const plugin::Permissions perms = p->Permissions();
  return !perms.Network.empty() || !perms.Process.list.empty() || !p->Info().Settings.empty();
}

QString PluginPage::iconAddress(Library* lib) const { return QString::fromStdString(pluginIcon(lib)); }

// Scanning is tested before the folders, so no half-finished count shows while the scan runs.
QString PluginPage::localText() const {
  const auto& local = app_.sources()->local();
  if (!local) return {};
  if (local->Scanning()) return QString::fromStdString(i18n::T("Looking for music…"));
  if (!local->Folders().empty()) return QString::fromStdString(i18n::Tf("%d songs found", static_cast<int64_t>(local->TrackCount())));
  return QString::fromStdString(i18n::T("Add the folders where your music lives"));
}

int PluginPage::folderCount() const {
  const auto& local = app_.sources()->local();
  return local ? static_cast<int>(local->Folders().size()) : 0;
}

// The position is within the filtered list, so a library hidden by the search gives -1 just like
// an unknown one.
int PluginPage::installedIndexOf(const QString& id) const {
  const auto& rows = installed_->entries();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* lib = qvariant_cast<Library*>(rows[i].item.value(QStringLiteral("lib")));
    if (lib && lib->qid() == id) return static_cast<int>(i);
  }
  return -1;
}

// Answers true once, and only to the marked row: the request is used up here, so asking again
// gives false.
bool PluginPage::takeReveal(const QString& id) {
  PluginInstaller* inst = app_.pluginInstaller();
  if (id.isEmpty() || marked() != id || !inst->reveal()) return false;
  inst->takeReveal();
  return true;
}

QColor PluginPage::tileTop(const QString& id) const { return monogramStops(monogramHue(id.toStdString())).first; }
QColor PluginPage::tileBottom(const QString& id) const { return monogramStops(monogramHue(id.toStdString())).second; }
QString PluginPage::categoryText(const QString& category) const {
  return QString::fromStdString(categoryLabel(category.toStdString()));
}

// The pointer leads into index_ and lasts only until the next successful fetch replaces it, so use
// it at once and do not store it. With duplicate ids the first entry wins.
const plugin::RegistryEntry* PluginPage::entryOf(const QString& id) const {
  if (!index_) return nullptr;
  const std::string want = id.toStdString();
  for (const plugin::RegistryEntry& e : index_->Plugins) {
    if (e.ID == want) return &e;
  }
  return nullptr;
}

Library* PluginPage::libOfAll(const std::string& id) const {
  for (Library* l : app_.sources()->allLibs()) {
    if (l->id == id) return l;
  }
  return nullptr;
}

// An id missing from the index reads as 0, the same as not installed.
int PluginPage::entryStatus(const QString& id) const {
  const plugin::RegistryEntry* e = entryOf(id);
  return e ? app_.pluginInstaller()->registryPlugin(*e).second : 0;
}

bool PluginPage::entryBusy(const QString& id) const { return app_.pluginInstaller()->changing(id.toStdString()); }

// Removal is checked before updating. For an entry being changed, status 2 gives "Updating…" and
// another status gives "Downloading…".
QString PluginPage::entryCaption(const QString& id) const {
  const std::string sid = id.toStdString();
  PluginInstaller* inst = app_.pluginInstaller();
  const bool update = entryStatus(id) == 2;
  if (inst->removingID(sid)) return QString::fromStdString(i18n::T("Removing…"));
  if (inst->updatingID(sid)) return QString::fromStdString(i18n::T(update ? "Updating…" : "Downloading…"));
  return QString::fromStdString(i18n::T(update ? "Update" : "Install"));
}

bool PluginPage::entryInstalled(const QString& id) const { return libOfAll(id.toStdString()) != nullptr; }

bool PluginPage::entryRemovable(const QString& id) const {
  Library* lib = libOfAll(id.toStdString());
  return lib && app_.pluginInstaller()->canRemove(lib);
}

QString PluginPage::entryError(const QString& id) const {
  return QString::fromStdString(app_.pluginInstaller()->updateErr(id.toStdString()));
}

void PluginPage::installEntry(const QString& id) {
  if (const plugin::RegistryEntry* e = entryOf(id)) app_.pluginInstaller()->installRegistryPlugin(*e);
}

// Goes through the installer's question, so nothing is removed before the user agrees.
void PluginPage::removeEntry(const QString& id) {
  if (Library* lib = libOfAll(id.toStdString())) app_.pluginInstaller()->askRemove(lib);
}

}  // namespace vozo::app

#include "moc_plugin_page.cpp"

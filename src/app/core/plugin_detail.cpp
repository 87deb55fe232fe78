/*
 * Keeps what the detail dialog was opened on apart from the key it shows. Opening records a
 * target, and rekey derives from it the key that library() and listingMap() read, checking an
 * installed source against the current list; the same step runs again when the sources change. The
 * other methods work out one fact about the library passed in, or hand the dialog's actions to the
 * sources, the installer, the router or the browser.
 */
#include "app/core/plugin_detail.h"

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/browser.h"
#include "app/core/library.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/log.h"
#include "plugin/install.h"
#include "plugin/plugin.h"

namespace vozo::app {

namespace {

// The separator depends on what is already written, not on the position: "a" and "b" give "a, b",
// while an empty first entry leaves no comma before the next.
std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) {
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The order of the tests decides: a GitHub origin wins over a link from pluginFrom, and a plug-in
// with neither counts as coming from this computer. A source that is neither local nor a plug-in
// gets an empty word.
std::string originWordOf(const Library* lib, bool local) {
  if (local) return i18n::T("Built-in");
  if (!pluginOf(lib)) return {};
  if (githubOrigin(lib)) return "GitHub";
  if (!pluginFrom(lib).second.empty()) return i18n::T("Official Registry");
  return i18n::T("From this computer");
}

PluginDetail::PluginDetail(App& app) : QObject(&app), app_(app) {
  // Removing the shown source empties the panel; disabling it keeps it.
  connect(app.pluginPage(), &PluginPage::libsRevChanged, this, &PluginDetail::rekey);
}

// Closing leaves the target and the key alone, so the library or listing can still be read after
// the dialog is dismissed.
void PluginDetail::setOpen(bool on) {
  if (open_ == on) return;
  open_ = on;
  Q_EMIT openChanged();
}

// A library id outranks a listing. When that id is no longer among the sources the key becomes
// empty but libID_ stays, so the panel fills again if the source comes back. A listing needs no
// such check, as its entry is held here.
void PluginDetail::rekey() {
  detailKey k;
  if (!libID_.empty()) {
    const auto& all = app_.sources()->allLibs();
    if (std::any_of(all.begin(), all.end(), [&](Library* l) { return l->id == libID_; })) k.libID = libID_;
  } else if (listing_) {
    k.entryID = listing_->ID;
  }
  // Changes of the sources that don't touch the shown one end here without a signal.
  if (k == key_) return;
  key_ = std::move(k);
  Q_EMIT keyChanged();
}

// Searches by id on each call instead of keeping a pointer, so a source that has left the list
// yields null, not a stale address.
Library* PluginDetail::library() const {
  if (key_.libID.empty()) return nullptr;
  for (Library* l : app_.sources()->allLibs()) {
    if (l->id == key_.libID) return l;
  }
  return nullptr;
}

QVariantMap PluginDetail::listingMap() const {
  if (key_.entryID.empty() || !listing_) return {};
  const plugin::RegistryEntry& e = *listing_;
  QStringList network, programs;
  // An entry that states no permissions leaves both lists, and so both texts, empty.
  if (e.Permissions) {
    for (const std::string& h : e.Permissions->Network) network << q(h);
    for (const std::string& p : e.Permissions->Process.list) programs << q(p);
  }
  return QVariantMap{{"id", q(e.ID)},
                     {"name", q(e.Name)},
                     {"version", q(e.Version)},
                     {"description", q(e.Description)},
                     {"category", q(categoryLabel(e.Category))},
                     {"minAppVersion", q(e.MinAppVersion)},
                     {"license", q(e.License)},
                     {"network", network.join(", ")},
                     {"programs", programs.join(", ")}};
}

// The target is set before any signal goes out, and rekey runs last, so a handler called directly
// by openChanged or revChanged still reads the former key. Opening the same source twice leaves
// the key equal; rev is what tells the second opening apart.
void PluginDetail::openPluginDetail(Library* lib) {
  if (!lib) return;
  libID_ = lib->id;
  listing_.reset();
  setOpen(true);
  ++rev_;
  Q_EMIT revChanged();
  rekey();
}

void PluginDetail::openListingDetail(const plugin::RegistryEntry& entry) {
  // The id has to go, since rekey would otherwise prefer it to the listing.
  libID_.clear();
  listing_ = entry;
  setOpen(true);
  ++rev_;
  Q_EMIT revChanged();
  rekey();
}

// Without an index, or with an id it doesn't hold, the dialog stays as it was. The first entry
// with the id wins.
void PluginDetail::openListing(const QString& id) {
  const plugin::Registry* index = app_.pluginPage()->index();
  if (!index) return;
  for (const plugin::RegistryEntry& e : index->Plugins) {
    if (e.ID == id.toStdString()) {
      openListingDetail(e);
      return;
    }
  }
}

void PluginDetail::closePluginDetail() { setOpen(false); }

// The id alone is not enough: the sources must also hold a local library at the moment.
bool PluginDetail::isLocal(Library* lib) const { return lib && lib->id == "local" && app_.sources()->local(); }
bool PluginDetail::isPlugin(Library* lib) const { return pluginOf(lib) != nullptr; }

QString PluginDetail::originWord(Library* lib) const { return lib ? q(originWordOf(lib, isLocal(lib))) : QString(); }
QString PluginDetail::originLabel(Library* lib) const { return q(pluginFrom(lib).first); }
QString PluginDetail::originLink(Library* lib) const { return q(pluginFrom(lib).second); }

QString PluginDetail::versionText(Library* lib) const {
  if (!lib) return {};
  const std::string v = lib->src->Info().Version;
  if (!v.empty()) return q(versionLabel(v));
  return isLocal(lib) ? q(i18n::T("Built-in")) : QString();
}

// Disabled is tested before current, so a disabled source reports 2 even while it is the current
// one; null reports 2 as well. The number indexes the word tables in statusText and primaryLabel,
// so a new state needs an entry in both.
int PluginDetail::status(Library* lib) const {
  if (!lib || !app_.pluginPage()->enabled(lib)) return 2;
  return app_.sources()->current() == lib ? 0 : 1;
}

QString PluginDetail::statusText(Library* lib) const {
  static const char* const words[] = {"In Use", "Installed", "Disabled"};
  return q(i18n::T(words[status(lib)]));
}

bool PluginDetail::hasAccountFact(Library* lib) const {
  return lib && !isLocal(lib) && (lib->can("account") || lib->can("signIn"));
}

QString PluginDetail::accountText(Library* lib) const {
  if (!lib) return {};
  if (!lib->account) return q(i18n::T("Signed Out"));
  return lib->account->Name.empty() ? q(i18n::T("Signed In")) : q(lib->account->Name);
}

QString PluginDetail::accountAction(Library* lib) const {
  // Sign Out joins once signing out has its own flow.
  if (!lib || isLocal(lib) || status(lib) == 2) return {};
  // A source with the "account" capability offers no sign-in until accountAsked is set. One that
  // has only "signIn" doesn't wait and passes on to the next test.
  if (!lib->account && lib->can("account") && !lib->accountAsked) return {};
  if (!lib->account && lib->can("signIn")) return QStringLiteral("signIn");
  return {};
}

QString PluginDetail::primaryLabel(Library* lib) const {
  static const char* const words[] = {"Open Source", "Use Source", "Enable"};
  return q(i18n::T(words[status(lib)]));
}

void PluginDetail::primary(Library* lib) {
  if (!lib) return;
  // Enabling stops here: the dialog stays open and this method neither switches the source nor
  // changes the page.
  if (status(lib) == 2) {
    app_.sources()->setPluginEnabled(lib, true);
    return;
  }
  closePluginDetail();
  app_.sources()->switchTo(lib->id);
  // The route names the source as well as the page, so Home opens for the library just switched
  // to.
  route home;
  home.page = Page::Home;
  home.src = lib->id;
  app_.router().open(home);
}

void PluginDetail::signIn(Library* lib) {
  if (!lib) return;
  closePluginDetail();
  app_.sources()->promptSignIn(lib);
}

bool PluginDetail::canCheck(Library* lib) const { return githubOrigin(lib).has_value(); }

bool PluginDetail::canRemove(Library* lib) const { return pluginOf(lib) && app_.pluginInstaller()->canRemove(lib); }

// Asks canRemove again, so a call from QML for a source that can't be removed does nothing.
void PluginDetail::remove(Library* lib) {
  if (canRemove(lib)) app_.pluginInstaller()->askRemove(lib);
}

QString PluginDetail::description(Library* lib) const {
  if (isLocal(lib)) {
    return q(i18n::T("Choose where your music lives, and it will all be here: MP3, FLAC, Ogg, WAV and M4A files, "
                     "with their tags, covers and lyrics."));
  }
  return {};
}

QVariantList PluginDetail::features(Library* lib) const {
  QVariantList out;
  if (!lib) return out;
  for (const feature& f : kFeatures) {
    // The label is translated but the capability goes out as it stands, so QML can compare it in
    // any language.
    if (lib->can(f.cap)) out << QVariantMap{{"cap", QString::fromLatin1(f.cap)}, {"label", q(i18n::T(f.label))}};
  }
  return out;
}

bool PluginDetail::hasPermissions(Library* lib) const {
  auto p = pluginOf(lib);
  if (!p) return false;
  const plugin::Permissions perms = p->Permissions();
  return !perms.Network.empty() || !perms.Process.list.empty();
}

QString PluginDetail::networkLine(Library* lib) const {
  auto p = pluginOf(lib);
  if (!p) return {};
  const std::vector<std::string> hosts = p->Permissions().Network;
  if (hosts.empty()) return {};
  // A "*" anywhere in the list outranks the named hosts: a list of one host and "*" reads as any
  // website, and the host is not mentioned.
  if (std::find(hosts.begin(), hosts.end(), "*") != hosts.end()) return q(i18n::T("Can reach any website"));
  return q(i18n::Tf("Can reach %s", joined(hosts)));
}

QString PluginDetail::programsLine(Library* lib) const {
  auto p = pluginOf(lib);
  if (!p) return {};
  const std::vector<std::string> programs = p->Permissions().Process.list;
  return programs.empty() ? QString() : q(programsWarning(programs));
}

QString PluginDetail::setupLine(Library* lib) const {
  // A disabled source shows no setup notice even while needsSetup is set.
  if (!lib || isLocal(lib) || !app_.pluginPage()->enabled(lib) || !lib->needsSetup) return {};
  return q(setupNotice(lib, lib->src->Info()));
}

// Without a local library the list is empty, the same as for one with no folders.
QStringList PluginDetail::folders() const {
  QStringList out;
  if (const auto& local = app_.sources()->local()) {
    for (const std::string& f : local->Folders()) out << q(f);
  }
  return out;
}

void PluginDetail::removeFolder(const QString& path) {
  const auto& local = app_.sources()->local();
  if (!local) return;
  // A failure is only logged; the caller gets no result to act on.
  if (Error err = local->RemoveFolder(path.toStdString())) log::Printf("removing music folder %s: %v", path.toStdString(), err);
}

void PluginDetail::rescan() {
  if (const auto& local = app_.sources()->local()) local->Rescan();
}

void PluginDetail::openLink(const QString& address) const {
  if (Error err = openInBrowser(address.toStdString())) log::Printf("opening a plugin's link: %v", err);
}

// The two constants are joined with nothing between them, so the slash has to be part of one of
// them.
QString PluginDetail::registryLink() const {
  return q(std::string(kGitHubWeb) + std::string(plugin::kOfficialRegistry));
}

}  // namespace vozo::app

#include "moc_plugin_detail.cpp"

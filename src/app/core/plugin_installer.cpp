/*
 * Runs the life of a plug-in from fetch to removal, along with the state of the install dialog. A
 * new install from GitHub or disk is fetched into pending_, shown as a question, and installed by
 * confirmInstall. Registry installs and updates skip the question unless the fetched plug-in asks
 * for more, in which case finishUpdate puts it in pending_ too. Slow steps go through background
 * with copies of what they need, and their results are posted back before members change. busy_
 * guards the dialog's own step, updating_ and removing_ hold the ids at work, and bump tells the
 * views after a change.
 */
#include "app/core/plugin_installer.h"

#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/deep_link.h"
#include "app/core/library.h"
#include "app/core/now_playing.h"
#include "app/core/plugin_detail.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app/core/window_dialog.h"
#include "app/kit/dialog_reply.h"
#include "i18n/i18n.h"
#include "music/ascii.h"
#include "music/format.h"
#include "music/log.h"
#include "plugin/github.h"
#include "plugin/plugin.h"

namespace vozo::app {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool holds(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// Separates with a comma and a space only once something has been written: {"a", "b"} gives "a,
// b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// The chooser of the module's kit: one folder, or one zip archive.
void chooseWithDialog(App& app, bool folder, std::function<void(const std::string&)> chosen) {
  Result<QObject*> made = makeWindowDialog(app, "open dialog", folder ? "ChooseFolderDialog.qml" : "ChooseZipDialog.qml",
                                           i18n::T("Install a Plugin"), i18n::T("Install"));
  if (!made) {
    log::Printf("app: choosing a plugin: %v", made.error());
    return;
  }
  QObject* dialog = *made;
  if (!folder) dialog->setProperty("nameFilters", QStringList{QString::fromStdString(i18n::T("Zip Archive") + " (*.zip)")});
  auto* reply = dialog->property("reply").value<kit::DialogReply*>();
  // Without a reply object no answer could ever arrive to delete the dialog, so it is deleted here
  // and nothing is chosen.
  if (!reply) {
    delete dialog;
    return;
  }
  // The dialog is the connection's context, so the handler goes when the dialog does. deleteLater
  // is used because the handler runs inside a signal of the dialog's own reply. An answer that is
  // no local file, such as an empty address, ends the dialog without calling chosen.
  QObject::connect(reply, &kit::DialogReply::answered, dialog, [dialog, chosen = std::move(chosen)](const QUrl& url) {
    dialog->deleteLater();
    if (url.isLocalFile()) chosen(url.toLocalFile().toStdString());
  });
  QMetaObject::invokeMethod(dialog, "open");
}

// Our own question over the window, drawn by the install layer.
void askInWindow(App& app, const std::string& name, std::function<void()> remove) {
  app.pluginInstaller()->askRemoval(name, std::move(remove));
}

Error moveToTrash(const fs::path& dir) {
  if (!QFile::moveToTrash(QString::fromStdString(dir.string()))) return Errorf("can't move %s to the Trash", dir.string());
  return {};
}

}  // namespace

// Both questions are asked through these variables, so assigning another function replaces the
// dialog without touching the flows. Either may answer long after the call returns, so the callers
// check their state again in the callback.
std::function<void(App&, bool, std::function<void(const std::string&)>)> choosePluginPath = chooseWithDialog;
std::function<void(App&, const std::string&, std::function<void()>)> confirmRemove = askInWindow;

// Fills in the calls that reach the network, the disk and the clock. later stays unset, which
// makes keepCheckingPlugins use its own timer. Workers capture the engine or single functions of
// it by copy, so they don't read the member while they run.
installerEngine installerEngine::real() {
  installerEngine e;
  e.latest = plugin::Latest;
  e.fetch = plugin::Fetch;
  e.fetchRelease = plugin::FetchRelease;
  e.open = plugin::Open;
  e.fetchRegistryPlugin = plugin::FetchRegistryPlugin;
  e.install = [](plugin::Pending& p, const fs::path& dir, const fs::path& data) { return p.Install(dir, data); };
  e.installRegistryUpdate = [](plugin::Pending& p, const fs::path& dir, const fs::path& data, const plugin::Plugin& old) {
    return p.InstallRegistryUpdate(dir, data, old);
  };
  e.load = plugin::Plugin::Load;
  e.trash = moveToTrash;
  e.now = [] { return std::chrono::system_clock::now(); };
  return e;
}

// Tells whether next holds a program or host that old did not, with "*" in old covering everything
// of its kind. Old programs {"a"} against {"a", "b"} gives true, and so does {"a"} against {"*"},
// since "*" is then itself a new entry. Dropped permissions don't count. Sign-in is not looked at
// here; the callers compare that export themselves.
bool asksForMore(const plugin::Permissions& old, const plugin::Permissions& next) {
  const auto& oldPrograms = old.Process.list;
  // A "*" among the old programs settles only the programs; the hosts must still be compared
  // below.
  if (!holds(oldPrograms, "*")) {
    for (const std::string& p : next.Process.list) {
      if (!holds(oldPrograms, p)) return true;
    }
  }
  if (holds(old.Network, "*")) return false;
  return std::any_of(next.Network.begin(), next.Network.end(), [&](const std::string& h) { return !holds(old.Network, h); });
}

std::string programsWarning(const std::vector<std::string>& programs) {
  if (holds(programs, "*")) {
    return i18n::T("This plugin wants to start programs, which can do anything you can. Only allow it if you trust it.");
  }
  return i18n::Tf("This plugin wants to start %s, which can do anything you can. Only allow it if you trust it.",
                  joined(programs));
}

// Turns the failures a user can act on into translated sentences; any other error keeps its own
// message.
std::string installError(const Error& err) {
  if (Is(err, plugin::ErrNoSuchRepository())) return i18n::T("There's no such public repository on GitHub");
  if (Is(err, plugin::ErrArchiveDigest())) return i18n::T("The plugin download failed SHA-256 verification");
  if (auto newer = plugin::AsNeedsNewerApp(err)) {
    return i18n::Tf("%s needs Vozo Music %s or later. Update Vozo Music first.", newer->Plugin, newer->Version);
  }
  return err.Message();
}

// Gives null both for no library and for a library whose source is not a plug-in. The result
// shares ownership, so the plug-in outlives the library's removal for as long as a worker holds
// it.
std::shared_ptr<plugin::Plugin> pluginOf(const Library* lib) {
  return lib ? std::dynamic_pointer_cast<plugin::Plugin>(lib->src) : nullptr;
}

// A plug-in from disk has no origin, and one with an empty Repo has no repository to ask, so both
// count as having none. Update checks and updates start from this test.
std::optional<plugin::Origin> githubOrigin(const Library* lib) {
  auto p = pluginOf(lib);
  if (!p) return std::nullopt;
  auto origin = plugin::OriginOf(*p);
  if (!origin || origin->Repo.empty()) return std::nullopt;
  return origin;
}

// Gives a label and a web address, the address being empty for a plug-in without an origin. The
// official registry is tested before the repository, so a plug-in from there is labelled by the
// registry even when its origin names a Repo.
std::pair<std::string, std::string> pluginFrom(const Library* lib) {
  auto p = pluginOf(lib);
  if (!p) return {};
  auto origin = plugin::OriginOf(*p);
  if (!origin) return {i18n::T("From this computer"), ""};
  if (origin->Registry == plugin::kOfficialRegistry) {
    return {i18n::T("Official Registry"), std::string(kGitHubWeb) + std::string(plugin::kOfficialRegistry)};
  }
  return {origin->Repo, std::string(kGitHubWeb) + origin->Repo};
}

PluginInstaller::PluginInstaller(App& app) : QObject(&app), app_(app), engine_(installerEngine::real()) {
  // One shot only: keepCheckingPlugins starts the timer again after each round.
  day_.setSingleShot(true);
  connect(&day_, &QTimer::timeout, this, &PluginInstaller::keepCheckingPlugins);
}

PluginInstaller::~PluginInstaller() = default;

fs::path PluginInstaller::pluginsDir() const { return app_.folders().userDataDir("plugins"); }
fs::path PluginInstaller::dataRoot() const { return app_.folders().userDataDir("plugin-data"); }

void PluginInstaller::bump() {
  ++rev_;
  Q_EMIT revChanged();
}

// Runs work on a worker, then posts done with its result. The result sits in a shared_ptr so that
// the posted closure can be copied even when T can only be moved. work must not touch members,
// since they may change meanwhile; done is the place for that.
template <class T>
void PluginInstaller::background(std::function<T()> work, std::function<void(T)> done) {
  App& app = app_;
  app_.runWorker([&app, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<T>(work());
    app.post([done = std::move(done), result] { done(std::move(*result)); });
  });
}

void PluginInstaller::saveSettings() {
  // Written by a worker: a write waits for the disk twice over, and the
  // installer saves as a plug-in registers, in the frames that show it.
  App& app = app_;
  app_.settings().saveWith([&app](std::function<void()> write) { app.runWorker(std::move(write)); });
  Q_EMIT app_.settingsChanged();
}

// Null when no listed library has the id. After a wait this also shows whether a library is still
// the listed one, by comparing the pointer found with the one remembered.
Library* PluginInstaller::libByID(const std::string& id) const {
  for (Library* l : app_.sources()->allLibs()) {
    if (l->id == id) return l;
  }
  return nullptr;
}

// --- The dialog's state -----------------------------------------------------

void PluginInstaller::setOpen(bool on) {
  if (open_ == on) return;
  open_ = on;
  if (!on) {
    // Closing, by Cancel or by the dialog's own dismissal.
    cancelInstall();
    fromLink_ = false;
    // Closing does not stop a step under way. Its end still runs and sets the error or the next
    // question itself.
    if (!busy_) err_.clear();
  }
  bump();
}

void PluginInstaller::setRepo(const QString& text) {
  const std::string s = text.toStdString();
  // Equal text sends no signal, so a field that writes back what it was just given does not start
  // another round.
  if (s == repo_) return;
  repo_ = s;
  Q_EMIT repoChanged();
}

// A held plug-in comes first: 1 is the install question, whatever its source. With none held, 2 is
// the repository form and 3 the remaining case, as while a plug-in from disk is being opened.
int PluginInstaller::kind() const {
  if (pending_) return 1;
  return github_ ? 2 : 3;
}

QString PluginInstaller::pendingName() const {
  return pending_ ? QString::fromStdString(pending_->Manifest.Name) : QString();
}

QString PluginInstaller::pendingTitle() const {
  if (!pending_) return {};
  // A plug-in from disk has no release version: its name alone.
  const std::string what(asciiTrim(pending_->Manifest.Name + " " + pending_->Version));
  return QString::fromStdString(i18n::Tf("Install %s?", what));
}

QString PluginInstaller::pendingFrom() const {
  if (!pending_) return {};
  // Only a registry plug-in without a repository is named by the registry. One with a Repo shows
  // that, and one with neither shows its path on disk.
  if (!pending_->registry.empty() && pending_->Repo.empty()) return QString::fromStdString(i18n::T("From the community registry"));
  return QString::fromStdString(i18n::Tf("From %s", pending_->Repo.empty() ? pending_->Path.string() : pending_->Repo));
}

QString PluginInstaller::networkLine() const {
  if (!pending_) return {};
  const auto& hosts = pending_->Manifest.Permissions.Network;
  // "*" is looked for first, since a list such as {"*", "a.example"} already allows every host and
  // naming them would understate it.
  if (holds(hosts, "*")) return QString::fromStdString(i18n::T("Can reach any website"));
  if (!hosts.empty()) return QString::fromStdString(i18n::Tf("Can reach %s", joined(hosts)));
  return QString::fromStdString(i18n::T("Asks for no network"));
}

QString PluginInstaller::programsLine() const {
  if (!pending_ || pending_->Manifest.Permissions.Process.list.empty()) return {};
  return QString::fromStdString(programsWarning(pending_->Manifest.Permissions.Process.list));
}

QString PluginInstaller::signInLine() const {
  // Judged by the plug-in's exports, not its permissions: signIn among them is what also makes an
  // update ask again.
  if (!pending_ || !pending_->Exports.contains("signIn")) return {};
  return QString::fromStdString(i18n::T("Can ask you to sign in"));
}

bool PluginInstaller::pendingChanging() const { return pending_ && changing(pending_->Manifest.ID); }

// --- Install flows ------------------------------------------------------------

void PluginInstaller::askForRepo() {
  // Any held plug-in is dropped first, or kind would go on showing its question instead of the
  // form.
  cancelInstall();
  github_ = true;
  fromLink_ = false;
  err_.clear();
  open_ = true;
  bump();
}

void PluginInstaller::openLink(const std::string& link) {
  const QUrl url(QString::fromStdString(link));
  if (!url.isValid()) return;
  if (!asciiEqualFold(url.scheme().toStdString(), deepLinkScheme())) return;
  QString what = url.host();
  if (what.isEmpty()) what = url.path();
  while (what.startsWith('/')) what.remove(0, 1);
  while (what.endsWith('/')) what.chop(1);
  if (what == QLatin1String("install-plugin")) {
    // Full decoding turns owner%2Frepo into owner/repo. The text goes no further than the form
    // here; it is parsed when installFromRepo runs.
    installRepo(std::string(asciiTrim(QUrlQuery(url).queryItemValue("repo", QUrl::FullyDecoded).toStdString())));
    return;
  }
  // Links come from any web page: never written raw.
  log::Printf("unknown link: %q", link);
}

// Fills in the form and brings it into view, but fetches nothing. The user still has to start
// installFromRepo and then answer its question.
void PluginInstaller::installRepo(const std::string& repo) {
  if (repo.empty()) return;
  if (busy_ || (pending_ && open_)) {
    // The step under way or the question shown is the user's; a page
    // cannot swap what they are about to confirm.
    log::Printf("install link for %q left alone: another install is under way", repo);
    return;
  }
  // Only a question whose dialog is closed can still be held at this point, and it gives way to
  // the link.
  cancelInstall();
  setRepo(QString::fromStdString(repo));
  github_ = true;
  fromLink_ = true;
  err_.clear();
  open_ = true;
  const route& shown = app_.router().shown();
  // The page is opened if another one is shown or if now playing is open; otherwise the main
  // window only has to be shown.
  if (shown.page != Page::Plugins || app_.nowPlaying()->isOpen()) {
    app_.router().openPlugins();
  } else {
    app_.showMain();
  }
  bump();
}

void PluginInstaller::installFromRepo() {
  if (busy_) return;
  Result<std::string> parsed = plugin::ParseRepo(repo_);
  // A name that doesn't parse leaves all but the error as it was, so the user can correct the text
  // in place.
  if (!parsed) {
    err_ = i18n::T("Write a repository as owner/repo, or its address on GitHub");
    bump();
    return;
  }
  // Set before cancelInstall, which bumps when it drops a plug-in: views that read at that moment
  // already see the step as busy.
  busy_ = true;
  err_.clear();
  fromLink_ = false;
  cancelInstall();
  bump();
  auto fetch = engine_.fetch;
  background<Result<plugin::Pending>>([fetch, repo = *parsed, dir = pluginsDir()] { return fetch(repo, dir); },
                                      [this](Result<plugin::Pending> r) { finishFetch(std::move(r)); });
}

void PluginInstaller::installFromDisk(bool folder) {
  if (busy_) return;
  choosePluginPath(app_, folder, [this](const std::string& path) {
    // Asked again because the chooser can stay open while another install starts. Until a path is
    // chosen nothing is dropped, so dismissing the chooser leaves a held plug-in as it was.
    if (busy_) return;
    cancelInstall();
    github_ = false;
    fromLink_ = false;
    busy_ = true;
    err_.clear();
    open_ = true;
    bump();
    auto openFn = engine_.open;
    background<Result<plugin::Pending>>([openFn, path, dir = pluginsDir()] { return openFn(path, dir); },
                                        [this](Result<plugin::Pending> r) { finishFetch(std::move(r)); });
  });
}

void PluginInstaller::finishFetch(Result<plugin::Pending> r) {
  busy_ = false;
  if (!r) {
    err_ = installError(r.error());
  } else {
    // The null second argument marks a plain install, with no installed plug-in to update.
    // holdPending bumps by itself, so this branch returns early.
    holdPending(std::move(*r), nullptr);
    return;
  }
  bump();
}

void PluginInstaller::holdPending(plugin::Pending p, std::shared_ptr<plugin::Plugin> updates) {
  // The plug-in held before must be discarded first: overwriting pending_ would lose the only
  // handle through which its Discard is called.
  cancelInstall();
  pending_ = std::make_unique<plugin::Pending>(std::move(p));
  pendingUpdates_ = std::move(updates);
  bump();
}

void PluginInstaller::confirmInstall() {
  if (!pending_ || busy_) return;
  const std::string id = pending_->Manifest.ID;
  // Tested before pending_ is moved out, so a refused confirmation leaves the question standing.
  if (changing(id)) return;
  updating_.insert(id);
  // Emptying pending_ means that closing the dialog from here on cannot discard files the worker
  // is installing. The shared_ptr is needed because a std::function must be copyable, which a
  // closure holding a unique_ptr is not.
  auto p = std::shared_ptr<plugin::Pending>(std::move(pending_));
  auto updates = std::move(pendingUpdates_);
  pendingUpdates_ = nullptr;
  busy_ = true;
  bump();
  struct outcome {
    Error installErr;
    Result<std::shared_ptr<plugin::Plugin>> loaded{nullptr};
  };
  const installerEngine e = engine_;
  background<outcome>(
      [e, p, updates, id, dir = pluginsDir(), data = dataRoot()]() -> outcome {
        // With updates set this finishes a registry update, which needs the old plug-in and is
        // loaded from that one's folder. Otherwise the plug-in is installed and loaded from its id
        // under the plug-ins folder.
        Error err = updates ? e.installRegistryUpdate(*p, dir, data, *updates) : e.install(*p, dir, data);
        if (err) return {err, std::shared_ptr<plugin::Plugin>()};
        return {{}, e.load(updates ? updates->Dir() : dir / id, data)};
      },
      [this, id](outcome o) {
        updating_.erase(id);
        busy_ = false;
        // The held plug-in is gone by now, but the dialog stays open with the error. The
        // repository text is cleared only after a successful install, so a failed one can be
        // started again without retyping.
        if (o.installErr) {
          err_ = installError(o.installErr);
          bump();
          return;
        }
        setRepo({});
        // Installed but not loadable: the files stay for the next start.
        if (!o.loaded) {
          err_ = o.loaded.error().Message();
          bump();
          return;
        }
        registerPlugin(*o.loaded);
        open_ = false;
        fromLink_ = false;
        err_.clear();
        // Comes after registerPlugin, so the page is told to mark a plug-in that has already been
        // handed to the sources.
        showInstalled(id);
        bump();
      });
}

// Drops the held plug-in and the note of what it updates, doing nothing when none is held. That
// makes it fit to call at the start of any flow. Discard runs on a worker, and pending_ is already
// null when bump tells the views.
void PluginInstaller::cancelInstall() {
  if (!pending_) return;
  auto p = std::shared_ptr<plugin::Pending>(std::move(pending_));
  pendingUpdates_ = nullptr;
  app_.runWorker([p] { p->Discard(); });
  bump();
}

std::pair<Library*, int> PluginInstaller::registryPlugin(const plugin::RegistryEntry& entry) const {
  Library* lib = libByID(entry.ID);
  if (!lib) return {nullptr, 0};
  return {lib, plugin::IsNewer(entry.Version, lib->src->Info().Version) ? 2 : 1};
}

void PluginInstaller::installRegistryPlugin(const plugin::RegistryEntry& entry) {
  const auto [lib, status] = registryPlugin(entry);
  if (status == 1) return;
  const std::string id = entry.ID;
  if (changing(id)) return;
  std::shared_ptr<plugin::Plugin> installed;
  // A new plug-in goes under its id; an update is loaded from the folder the installed one already
  // uses, whatever its name.
  fs::path target = pluginsDir() / id;
  if (lib) {
    installed = pluginOf(lib);
    // A library may carry the entry's id without being a plug-in; it is left alone.
    if (!installed) return;
    target = installed->Dir();
  }
  updating_.insert(id);
  updateErr_.erase(id);
  bump();

  // A registry plug-in installs without a question, unless it asks for
  // more than the user has seen: programs on a new install, more hosts,
  // programs or a sign-in on an update.
  struct outcome {
    Error err;
    std::shared_ptr<plugin::Plugin> loaded;
    std::optional<plugin::Pending> ask;
  };
  const installerEngine e = engine_;
  const std::optional<plugin::Permissions> before =
      installed ? std::optional<plugin::Permissions>(installed->Permissions()) : std::nullopt;
  const bool signedBefore = installed && installed->Exports().contains("signIn");
  background<outcome>(
      [e, entry, installed, before, signedBefore, target, dir = pluginsDir(), data = dataRoot()]() -> outcome {
        Result<plugin::Pending> p = e.fetchRegistryPlugin(dir, entry);
        if (!p) return {p.error(), nullptr, std::nullopt};
        // The two cases differ: an update is measured against what was granted before, while a new
        // install asks only if it starts programs. A new plug-in that merely lists hosts therefore
        // installs without a question.
        const bool ask = before ? (asksForMore(*before, p->Manifest.Permissions) ||
                                   (!signedBefore && p->Exports.contains("signIn")))
                                : !p->Manifest.Permissions.Process.list.empty();
        if (ask) return {{}, nullptr, std::move(*p)};
        if (Error err = installed ? e.installRegistryUpdate(*p, dir, data, *installed) : e.install(*p, dir, data)) {
          return {err, nullptr, std::nullopt};
        }
        Result<std::shared_ptr<plugin::Plugin>> loaded = e.load(target, data);
        if (!loaded) return {loaded.error(), nullptr, std::nullopt};
        return {{}, *loaded, std::nullopt};
      },
      [this, id, installed](outcome o) {
        // Passes on the installed plug-in, so that if the question is asked, confirmInstall still
        // knows this is a registry update.
        finishUpdate(id, o.err, std::move(o.ask), o.loaded, installed);
      });
}

void PluginInstaller::showInstalled(const std::string& id) {
  const route& shown = app_.router().shown();
  if (shown.page != Page::Plugins || app_.nowPlaying()->isOpen()) {
    route r;
    r.page = Page::Plugins;
    app_.router().open(r);
  } else if (!shown.id.empty()) {
    route r = shown;
    r.id.clear();
    app_.router().retarget(r);
  }
  app_.pluginPage()->setMarked(id);
  reveal_ = true;
  bump();
}

void PluginInstaller::registerPlugin(std::shared_ptr<plugin::Plugin> p) {
  if (!p) return;
  const std::string id = p->ID();
  // What was known about updates described the version being replaced. It is cleared before the
  // sources take the plug-in, so a view that reads during install doesn't offer an update already
  // made.
  app_.editSettings().pluginUpdates.erase(id);
  found_.erase(id);
  checked_.erase(id);
  app_.sources()->install(std::move(p));
  saveSettings();
  bump();
}

// --- Updates --------------------------------------------------------------------

void PluginInstaller::keepCheckingPlugins() {
  // Each round starts the next one a day later, whether or not the check found anything to do. It
  // should be called once, as later would otherwise run several chains side by side.
  checkPluginUpdates();
  if (engine_.later) engine_.later(24h, [this] { keepCheckingPlugins(); });
  else day_.start(24h);
}

void PluginInstaller::checkPluginUpdates() {
  const auto now = engine_.now();
  const auto& stamp = app_.settings().pluginsChecked;
  // The stamp is kept in the settings, so restarting doesn't ask again: a check at 10:00 makes one
  // at 20:00 return, as 10 hours are less than 24. A zero stamp means no check has been made.
  if (!stamp.zero() && now - stamp.at < 24h) return;
  std::vector<std::pair<std::string, plugin::Origin>> origins;
  for (Library* l : app_.sources()->allLibs()) {
    if (auto o = githubOrigin(l)) origins.emplace_back(l->id, *o);
  }
  // Leaves the stamp alone when there is nothing to ask about, so a plug-in installed later is not
  // held back by an empty round.
  if (origins.empty()) return;
  // Stamped before the answers arrive, so a round that fails for lack of a network also waits its
  // day.
  app_.editSettings().pluginsChecked.at = now;
  saveSettings();
  struct results {
    std::map<std::string, std::string> updates;
    std::map<std::string, plugin::Release> releases;
  };
  auto latest = engine_.latest;
  background<results>(
      [latest, origins] {
        results f;
        for (const auto& [id, origin] : origins) {
          Result<plugin::Release> r = latest(origin.Repo);
          if (!r) {
            log::Printf("checking plugin %s: %v", id, r.error());
            // One repository that fails to answer doesn't keep the others from being checked.
            continue;
          }
          if (plugin::IsNewer(r->Version, origin.Version)) {
            f.updates[id] = r->Version;
            f.releases[id] = *r;
          }
        }
        return f;
      },
      [this, origins](results f) {
        for (const auto& [id, origin] : origins) {
          if (!f.updates.contains(id)) continue;
          // libByID may give null for a removed plug-in; githubOrigin takes that and gives no
          // origin, which the test below treats as stale.
          auto now = githubOrigin(libByID(id));
          // Reinstalled, updated or removed meanwhile: the answer is stale.
          if (!now || now->Repo != origin.Repo || now->Registry != origin.Registry || now->Version != origin.Version) {
            f.updates.erase(id);
            f.releases.erase(id);
          }
        }
        app_.editSettings().pluginUpdates = std::move(f.updates);
        // The versions and their releases are replaced together, because updatePlugin uses a found
        // release only when its version equals the saved one.
        found_ = std::move(f.releases);
        saveSettings();
        bump();
      });
}

// The check a user asks for on one plug-in. It ignores the daily stamp and doesn't move it, and a
// second request while the first is running is dropped.
void PluginInstaller::checkPluginUpdate(Library* lib) {
  auto origin = githubOrigin(lib);
  if (!origin) return;
  const std::string id = lib->id;
  if (checked(id) == checkResult::checking) return;
  checked_[id] = checkResult::checking;
  updateErr_.erase(id);
  bump();
  auto latest = engine_.latest;
  QPointer<Library> asked(lib);
  background<Result<plugin::Release>>([latest, repo = origin->Repo] { return latest(repo); },
                                      [this, id, asked, version = origin->Version](Result<plugin::Release> r) {
                                        // The library may have been deleted, or another may stand
                                        // under the same id. The answer belongs to the version
                                        // asked about, so it is then ignored.
                                        if (!asked || libByID(id) != asked.data()) return;
                                        auto& updates = app_.editSettings().pluginUpdates;
                                        if (!r) {
                                          log::Printf("checking plugin %s: %v", id, r.error());
                                          // A failed check says nothing about versions, so an
                                          // update found earlier stays on offer.
                                          checked_[id] = checkResult::failed;
                                        } else if (plugin::IsNewer(r->Version, version)) {
                                          // No mark is kept for this case: availableUpdate now
                                          // reports the version, and statusText stays empty beside
                                          // it.
                                          checked_.erase(id);
                                          updates[id] = r->Version;
                                          found_[id] = *r;
                                        } else {
                                          checked_[id] = checkResult::upToDate;
                                          updates.erase(id);
                                          found_.erase(id);
                                        }
                                        saveSettings();
                                        bump();
                                      });
}

void PluginInstaller::updatePlugin(Library* lib) {
  auto origin = githubOrigin(lib);
  if (!origin) return;
  const std::string id = lib->id;
  // A library that has been replaced in the list must not be updated through an old pointer.
  if (changing(id) || libByID(id) != lib) return;
  auto installed = pluginOf(lib);
  updating_.insert(id);
  updateErr_.erase(id);
  bump();
  const plugin::Permissions before = installed->Permissions();
  const bool signedBefore = installed->Exports().contains("signIn");
  std::optional<plugin::Release> release;
  const auto& updates = app_.settings().pluginUpdates;
  if (auto f = found_.find(id); f != found_.end()) {
    // The found release is used only if it is the version the user was offered. After a restart
    // found_ is empty while the saved version remains, so the repository is fetched afresh
    // instead.
    if (auto u = updates.find(id); u != updates.end() && u->second == f->second.Version) release = f->second;
  }
  struct outcome {
    Error err;
    std::optional<plugin::Pending> ask;
    std::shared_ptr<plugin::Plugin> loaded;
  };
  const installerEngine e = engine_;
  background<outcome>(
      [e, id, release, repo = origin->Repo, before, signedBefore, dir = pluginsDir(), data = dataRoot()]() -> outcome {
        Result<plugin::Pending> p = release ? e.fetchRelease(*release, dir) : e.fetch(repo, dir);
        if (!p) return {p.error(), std::nullopt, nullptr};
        // A repository may come to hold another plug-in: it must not
        // install beside this one under the guise of an update.
        if (p->Manifest.ID != id) {
          const std::string other = p->Manifest.ID;
          // Discarded here directly, as this already runs on a worker and the plug-in was never
          // held in pending_.
          p->Discard();
          return {Error::New(i18n::Tf("This update is a different plugin (%s)", other)), std::nullopt, nullptr};
        }
        if (asksForMore(before, p->Manifest.Permissions) || (!signedBefore && p->Exports.contains("signIn"))) {
          return {{}, std::move(*p), nullptr};
        }
        if (Error err = e.install(*p, dir, data)) return {err, std::nullopt, nullptr};
        Result<std::shared_ptr<plugin::Plugin>> loaded = e.load(dir / id, data);
        if (!loaded) return {loaded.error(), std::nullopt, nullptr};
        return {{}, std::nullopt, *loaded};
      },
      [this, id](outcome o) {
        // Null because an update from GitHub goes in through the plain install under its id; a
        // later confirmInstall must take that same path.
        finishUpdate(id, o.err, std::move(o.ask), o.loaded, nullptr);
      });
}

// An update's end: a plug-in that now asks for more waits in the dialog as a
// new install would; otherwise it is registered, or its error kept.
void PluginInstaller::finishUpdate(const std::string& id, const Error& err, std::optional<plugin::Pending> ask,
                                   std::shared_ptr<plugin::Plugin> loaded,
                                   std::shared_ptr<plugin::Plugin> updates) {
  // The id is freed even when a question follows, since nothing is being written while the user
  // decides. confirmInstall enters it again.
  updating_.erase(id);
  if (ask) {
    // With github_ false, cancelling this question doesn't leave the repository form behind it.
    github_ = false;
    err_.clear();
    fromLink_ = false;
    holdPending(std::move(*ask), std::move(updates));
    open_ = true;
    bump();
    return;
  }
  // The error is kept under the plug-in's id, where statusText finds it, and not in the dialog's
  // err_.
  if (err) updateErr_[id] = installError(err);
  else registerPlugin(std::move(loaded));
  bump();
}

// --- Removal -----------------------------------------------------------------------

void PluginInstaller::removePlugin(Library* lib) {
  auto p = pluginOf(lib);
  if (!p || libByID(lib->id) != lib) return;
  if (!canRemove(lib)) return;
  const std::string id = lib->id;
  // Closed first: its body empties as the source leaves the list.
  if (app_.pluginDetail()->open() && app_.pluginDetail()->target() == id) app_.pluginDetail()->closePluginDetail();
  // Kept until the worker is done, so the id counts as being removed after its library has left
  // the list.
  removing_.insert(id);
  updateErr_.erase(id);
  // The source leaves the list before its files are moved, so the app no longer offers a plug-in
  // whose folder is going away. p keeps the plug-in object alive for the worker.
  app_.sources()->remove(lib, p);
  app_.editSettings().pluginUpdates.erase(id);
  found_.erase(id);
  saveSettings();
  auto trash = engine_.trash;
  background<Error>([p, trash] { return plugin::Remove(*p, trash); },
                    [this, id](Error err) {
                      removing_.erase(id);
                      // A failure here does not bring the library back into the list; its error is
                      // logged and kept under the id.
                      if (err) {
                        log::Printf("removing plugin %s: %v", id, err);
                        updateErr_[id] = installError(err);
                      }
                      bump();
                    });
  bump();
}

void PluginInstaller::askRemove(Library* lib) {
  if (!canRemove(lib) || !pluginOf(lib)) return;
  // The question can stay open while the library goes away, so it is held by a QPointer.
  // removePlugin then repeats the tests made here, since the answer may come much later.
  QPointer<Library> asked(lib);
  confirmRemove(app_, lib->name(), [this, asked] {
    if (asked) removePlugin(asked.data());
  });
}

// Holds one question at a time: a second call replaces the name and the action of the first, which
// is then never run.
void PluginInstaller::askRemoval(const std::string& name, std::function<void()> remove) {
  removeName_ = name;
  removeAnswer_ = std::move(remove);
  removeAsking_ = true;
  bump();
}

void PluginInstaller::answerRemove(bool remove) {
  if (!removeAsking_) return;
  removeAsking_ = false;
  // The action is taken out and the state cleared before it runs, so it may ask a new question
  // without that being wiped afterwards. A second answer finds removeAsking_ false and does
  // nothing.
  auto answer = std::move(removeAnswer_);
  removeAnswer_ = nullptr;
  bump();
  if (remove && answer) answer();
}

void PluginInstaller::showPluginsFolder() { openFolder(pluginsDir()); }

void PluginInstaller::showFolder(Library* lib) {
  if (auto p = pluginOf(lib)) openFolder(p->Dir());
}

// --- A plug-in's marks --------------------------------------------------------

bool PluginInstaller::changingLib(Library* lib) const { return lib && changing(lib->id); }

bool PluginInstaller::canRemove(Library* lib) const {
  // At least one library has to remain: with two listed either may go, with one it may not. The
  // count covers all libraries, not just plug-ins.
  return lib && !changing(lib->id) && app_.sources()->allLibs().size() > 1;
}

bool PluginInstaller::hasGitHubOrigin(Library* lib) const { return githubOrigin(lib).has_value(); }

QString PluginInstaller::availableUpdate(Library* lib) const {
  auto origin = githubOrigin(lib);
  if (!origin) return {};
  const auto& updates = app_.settings().pluginUpdates;
  auto u = updates.find(lib->id);
  // The saved version is compared again with the installed one, as the setting may outlive the
  // update it announced: 1.3.0 saved and 1.3.0 installed gives an empty string.
  if (u == updates.end() || !plugin::IsNewer(u->second, origin->Version)) return {};
  return QString::fromStdString(u->second);
}

std::string PluginInstaller::updateErr(const std::string& id) const {
  auto e = updateErr_.find(id);
  return e == updateErr_.end() ? std::string() : e->second;
}

checkResult PluginInstaller::checked(const std::string& id) const {
  auto c = checked_.find(id);
  return c == checked_.end() ? checkResult::none : c->second;
}

int PluginInstaller::checkedOf(Library* lib) const { return lib ? static_cast<int>(checked(lib->id)) : 0; }

QString PluginInstaller::statusText(Library* lib) const {
  if (!lib) return {};
  // The error of a failed update or removal comes before the state of a check, since it concerns
  // something the user asked to have done.
  if (std::string e = updateErr(lib->id); !e.empty()) return QString::fromStdString(e);
  switch (checked(lib->id)) {
    case checkResult::checking: return QString::fromStdString(i18n::T("Checking for updates…"));
    case checkResult::upToDate: return QString::fromStdString(i18n::T("Up to date"));
    case checkResult::failed: return QString::fromStdString(i18n::T("Couldn't check for updates"));
    case checkResult::none: break;
  }
  return {};
}

bool PluginInstaller::statusIsError(Library* lib) const {
  // Must agree with statusText: both cases that show a failure there are errors here, while
  // checking and up to date are not.
  return lib && (!updateErr(lib->id).empty() || checked(lib->id) == checkResult::failed);
}

}  // namespace vozo::app

#include "moc_plugin_installer.cpp"

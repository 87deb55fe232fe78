/*
 * Keeps copies of plug-in, registry entry and source setting facts for bound views, and announces
 * a change only when a copy differs. Each object names the features it depends on to its
 * FactsWatch, whose signals all lead to that object's read. read builds a fresh set of values from
 * the app's features, compares it with the kept set and then swaps it in. Setting a new library,
 * id or key announces the key first and reads after.
 */
#include "app/core/plugin_facts.h"

#include "app/core/app.h"
#include "app/core/plugin_detail.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/settings_window.h"
#include "app/core/source_settings.h"
#include "app/core/sources.h"

namespace vozo::app {

// what is a sum of the On flags: PluginFacts passes 1 + 2 + 4 + 8 = 15, which leaves out
// OnRegistry (16), while EntryFacts passes 1 + 2 + 16 = 19. Old connections go first, so a second
// call replaces the watch instead of running read twice per signal.
void FactsWatch::watch(QObject* owner, App& app, unsigned what, const std::function<void()>& read) {
  clear();
  if (what & OnSources) {
    conns_.push_back(QObject::connect(app.pluginPage(), &PluginPage::libsRevChanged, owner, read));
    conns_.push_back(QObject::connect(app.sources(), &Sources::librarySwitched, owner, read));
  }
  if (what & OnRegistry)
    conns_.push_back(QObject::connect(app.pluginPage(), &PluginPage::communityRevChanged, owner, read));
  if (what & OnInstaller)
    conns_.push_back(QObject::connect(app.pluginInstaller(), &PluginInstaller::revChanged, owner, read));
  // Whether updates are looked for is a setting.
  if (what & OnSettings)
    conns_.push_back(QObject::connect(app.settingsWindow(), &SettingsWindow::revChanged, owner, read));
  if (what & OnSourceSettings)
    conns_.push_back(QObject::connect(app.sources()->settings(), &SourceSettings::revChanged, owner, read));
}

void FactsWatch::clear() {
  for (const QMetaObject::Connection& c : conns_) QObject::disconnect(c);
  conns_.clear();
}

PluginFacts::PluginFacts(QObject* parent) : QObject(parent) {
  using W = FactsWatch;
  // Without an App nothing is connected, and read leaves the default values in place.
  if (App* a = App::instance()) watch_.watch(this, *a, W::OnSources | W::OnInstaller | W::OnSettings | W::OnSourceSettings, [this] { read(); });
}

void PluginFacts::setLibrary(Library* lib) {
  if (lib_ == lib) return;
  // The watch on the previous library has to go, or its account changes would keep causing reads
  // for a library no longer shown.
  disconnect(nameWatch_);
  lib_ = lib;
  // A reloaded plug-in's name and account come with its account signal.
  if (lib) nameWatch_ = connect(lib, &Library::accountRevChanged, this, &PluginFacts::read);
  // Handlers of libraryChanged still see the previous library's values; the new ones arrive with
  // changed, and only if they differ.
  Q_EMIT libraryChanged();
  read();
}

void PluginFacts::read() {
  App* a = App::instance();
  values v;
  // lib_ is a QPointer, so a deleted library counts as none here and the next read falls back to
  // the defaults.
  if (a && lib_) {
    Library* lib = lib_;
    PluginPage* pp = a->pluginPage();
    PluginInstaller* inst = a->pluginInstaller();
    PluginDetail* detail = a->pluginDetail();
    v.enabled = pp->enabled(lib);
    v.canSwitch = pp->canSwitch(lib);
    v.status = pp->status(lib);
    v.accountName = pp->accountName(lib);
    v.setupHint = pp->setupHint(lib);
    v.changing = inst->changingLib(lib);
    v.removable = inst->canRemove(lib);
    v.checked = inst->checkedOf(lib);
    v.availableUpdate = inst->availableUpdate(lib);
    v.updateStatus = inst->statusText(lib);
    v.updateFailed = inst->statusIsError(lib);
    v.detailStatus = detail->status(lib);
    v.setupLine = detail->setupLine(lib);
    v.detailRemovable = detail->canRemove(lib);
    v.detailStatusText = detail->statusText(lib);
    v.accountText = detail->accountText(lib);
    v.accountAction = detail->accountAction(lib);
    v.primaryLabel = detail->primaryLabel(lib);
    v.granted = a->sources()->settings()->granted(lib);
  }
  // One changed signal serves all the value properties, so this comparison is what keeps unrelated
  // events from waking every binding.
  if (v == v_) return;
  v_ = std::move(v);
  Q_EMIT changed();
}

EntryFacts::EntryFacts(QObject* parent) : QObject(parent) {
  using W = FactsWatch;
  if (App* a = App::instance()) watch_.watch(this, *a, W::OnSources | W::OnInstaller | W::OnRegistry, [this] { read(); });
}

void EntryFacts::setEntryId(const QString& id) {
  if (id_ == id) return;
  id_ = id;
  Q_EMIT entryIdChanged();
  read();
}

void EntryFacts::read() {
  App* a = App::instance();
  values v;
  // An empty id asks the page nothing and yields the defaults, which clears what an earlier id had
  // shown.
  if (a && !id_.isEmpty()) {
    PluginPage* pp = a->pluginPage();
    v.status = pp->entryStatus(id_);
    v.busy = pp->entryBusy(id_);
    v.caption = pp->entryCaption(id_);
    v.installed = pp->entryInstalled(id_);
    v.removable = pp->entryRemovable(id_);
    v.error = pp->entryError(id_);
  }
  if (v == v_) return;
  v_ = std::move(v);
  Q_EMIT changed();
}

SettingFacts::SettingFacts(QObject* parent) : QObject(parent) {
  using W = FactsWatch;
  if (App* a = App::instance()) watch_.watch(this, *a, W::OnSources | W::OnSourceSettings, [this] { read(); });
}

void SettingFacts::setLibrary(Library* lib) {
  if (lib_ == lib) return;
  lib_ = lib;
  Q_EMIT keyChanged();
  read();
}

void SettingFacts::setKey(const QString& key) {
  if (key_ == key) return;
  key_ = key;
  Q_EMIT keyChanged();
  read();
}

void SettingFacts::setTyped(bool typed) {
  if (typed_ == typed) return;
  typed_ = typed;
  Q_EMIT keyChanged();
  read();
}

void SettingFacts::read() {
  // Between classBegin and componentComplete the setters still store and announce their keys, but
  // reading waits for componentComplete. An object made in C++ without those calls reads on each
  // setter.
  if (building_) return;
  App* a = App::instance();
  QVariantMap edit;
  QString text;
  QStringList entries;
  int chosen = -1;
  if (a && lib_ && !key_.isEmpty()) {
    SourceSettings* ss = a->sources()->settings();
    // Only one side is filled, so switching typed_ empties the other: a text field ends with no
    // entries and chosen at -1.
    if (typed_) {
      edit = ss->edit(lib_, key_);
      entries = ss->selectEntries(lib_, key_);
      chosen = ss->selectIndex(lib_, key_);
    } else {
      text = ss->fieldText(lib_, key_);
    }
  }
  if (edit == edit_ && text == fieldText_ && entries == entries_ && chosen == chosen_) return;
  edit_ = std::move(edit);
  fieldText_ = std::move(text);
  entries_ = std::move(entries);
  chosen_ = chosen;
  Q_EMIT changed();
}

}  // namespace vozo::app

#include "moc_plugin_facts.cpp"

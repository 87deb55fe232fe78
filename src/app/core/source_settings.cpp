/*
 * Keeps the state of plug-in settings between the controls that edit them and the sources that
 * store them. Plain text fields go through settingText_, while selects, switches and passwords go
 * through settingEdits_, and both end in saveSetting. That records the value as pending, writes it
 * on a worker behind the source's earlier writes, and posts the outcome to finish on the UI
 * thread. State changes are announced through bump. Maps are keyed by slot, and posted work first
 * checks alive_ and whether the library is still listed.
 */
#include "app/core/source_settings.h"

#include <algorithm>
#include <set>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "plugin/plugin.h"

namespace vozo::app {

// Choices are picked by label and matched by value, so both must be unique and a label may not be
// empty. An empty value is allowed, once.
bool validSettingOptions(const std::vector<music::SettingOption>& options) {
  if (options.empty()) return false;
  std::set<std::string> values, labels;
  for (const music::SettingOption& o : options) {
    if (o.Label.empty()) return false;
    if (!values.insert(o.Value).second || !labels.insert(o.Label).second) return false;
  }
  return true;
}

QStringList settingEntries(const std::vector<music::SettingOption>& options, const std::string& value, int* chosen) {
  QStringList labels;
  int at = -1;
  for (const music::SettingOption& o : options) {
    if (o.Value == value && at < 0) at = static_cast<int>(labels.size());
    labels << QString::fromStdString(o.Label);
  }
  // A stored value that no option declares gets an entry of its own in front, so the control shows
  // what is really set. With options Low and High and the value "mid", the untranslated list is
  // "Current value [mid]", Low, High, with index 0 chosen. Spaces are appended if an option
  // already has that label.
  if (at < 0) {
    QString current = QString::fromStdString(i18n::Tf("%s [%s]", i18n::T("Current value"), value));
    while (labels.contains(current)) current += QLatin1Char(' ');
    labels.prepend(current);
    at = 0;
  }
  if (chosen) *chosen = at;
  return labels;
}

namespace {

// The control a declared setting gets, by its type and, for a switch, by
// the value stored.
std::string controlOf(const music::Setting& s, const std::string& stored) {
  // A declared type is honoured only when its control can show the state. A select with duplicate
  // labels, or a boolean holding "1", falls through to a text field.
  if (s.Type == "select" && validSettingOptions(s.Options)) return "select";
  if (s.Type == "boolean" && (stored.empty() || stored == "true" || stored == "false")) return "boolean";
  if (s.Type == "password") return "password";
  return "text";
}

bool among(const std::vector<Library*>& libs, const Library* lib) {
  return std::find(libs.begin(), libs.end(), lib) != libs.end();
}

}  // namespace

SourceSettings::SourceSettings(App& app) : QObject(&app), app_(app) {}

// Posted closures hold a weak reference to this flag and return once it has expired, before they
// touch any member.
SourceSettings::~SourceSettings() { *alive_ = false; }

std::string SourceSettings::slot(const Library* lib, const std::string& key) {
  // The zero byte keeps id and key apart: without it, "ab" with "c" and "a" with "bc" would share
  // a slot.
  return lib->id + std::string(1, '\0') + key;
}

void SourceSettings::bump() {
  ++rev_;
  Q_EMIT revChanged();
}

std::optional<music::Setting> SourceSettings::declared(Library* lib, const std::string& key) const {
  music::Info info = lib->src->Info();
  for (music::Setting& s : info.Settings) {
    if (s.Key == key) return std::move(s);
  }
  return std::nullopt;
}

// A write still under way wins over the stored value, so a reader does not see the old value flash
// back.
std::string SourceSettings::pendingSetting(Library* lib, const std::string& key) const {
  if (!lib) return {};
  auto it = settingPending_.find(slot(lib, key));
  if (it != settingPending_.end()) return it->second->value;
  return lib->src->Setting(key);
}

// Writes of one source run in the order they were asked for. Each call picks up the completion of
// the one before, puts its own in its place and lets the worker wait on the earlier one. For
// writes A, B and C, C waits for B, which waits for A. Both maps are updated before the worker
// starts, so the next call already sees this one.
void SourceSettings::saveSetting(Library* lib, const std::string& key, const std::string& value,
                                 std::function<void(const Error&)> done) {
  if (!lib) return;
  // Without a callback an unchanged value needs no write. With one the write goes ahead
  // regardless, because the caller relies on being told the outcome.
  if (!done && pendingSetting(lib, key) == value) return;
  auto write = std::make_shared<settingWrite>(settingWrite{value});
  settingPending_[slot(lib, key)] = write;
  std::shared_future<void> before;
  if (auto it = settingSaves_.find(lib); it != settingSaves_.end()) before = it->second->done;
  auto mine = std::make_shared<completion>();
  settingSaves_[lib] = mine;
  bump();

  std::shared_ptr<music::Source> src = lib->src;
  std::weak_ptr<bool> alive = alive_;
  App* app = &app_;
  app_.runWorker([=, this, done = std::move(done)] {
    if (before.valid()) before.wait();
    Error err = src->SetSetting(key, value);
    // The next write of this source may start while this outcome is still
    // on its way to the UI thread.
    mine->closed.set_value();
    app->post([=, this] {
      if (alive.expired()) return;
      finish(lib, key, err, write, mine, done);
    });
  });
}

// Settles one write on the UI thread. The callback is skipped if the source has been removed;
// otherwise it runs before the bump, so readers woken by that see the edit already updated.
void SourceSettings::finish(Library* lib, const std::string& key, const Error& err,
                            const std::shared_ptr<settingWrite>& write, const std::shared_ptr<completion>& done,
                            const std::function<void(const Error&)>& callback) {
  // A source removed meanwhile has no record to touch.
  if (!among(app_.sources()->allLibs(), lib)) {
    settingSaves_.erase(lib);
    std::erase_if(settingPending_, [&](const auto& e) { return e.second == write; });
    return;
  }
  const std::string at = slot(lib, key);
  // The entries are erased only if they still belong to this write. When A finishes after B was
  // queued, both maps hold B's records, and dropping them would lose B's pending value and its
  // place in the order.
  if (auto it = settingSaves_.find(lib); it != settingSaves_.end() && it->second == done) settingSaves_.erase(it);
  if (auto it = settingPending_.find(at); it != settingPending_.end() && it->second == write) settingPending_.erase(it);
  if (callback) callback(err);
  // If the user typed on during the write, the text differs from what was written and stays marked
  // as unsaved.
  if (!err) {
    // A field showing what was just written holds nothing unsaved any more.
    if (auto it = settingText_.find(at); it != settingText_.end() && it->second.text == write->value) {
      it->second.typed = false;
    }
  }
  bump();
  if (err) {
    app_.shell()->setToast(i18n::Tf("Couldn't keep the setting: %s", err.Message()));
    return;
  }
  // A setting kept may be what the source was waiting for, so the setup marks are cleared and its
  // account is loaded again.
  lib->needsSetup = false;
  lib->askedSetup = false;
  lib->setupReason.clear();
  app_.sources()->libraryChanged(lib);
  app_.pageLoads()->loadAccount(lib);
  app_.pluginPage()->bumpLibs();
}

// Saves the edit of one setting and tracks the outcome in it. The closure shares ownership of the
// edit, so it stays valid even if its map entry is replaced meanwhile. On success the written
// value becomes the new source; on failure the value stays, with failed set.
void SourceSettings::keepTypedSetting(Library* lib, const std::string& key) {
  if (!lib) return;
  auto it = settingEdits_.find(slot(lib, key));
  if (it == settingEdits_.end()) return;
  std::shared_ptr<settingEdit> e = it->second;
  if (e->saving) return;
  // After a failure a retry is allowed even when value and source are equal, which discard depends
  // on.
  if (!e->failed && e->value == e->source) return;
  e->saving = true;
  bump();
  const std::string value = e->value;
  saveSetting(lib, key, value, [this, e, value](const Error& err) {
    e->saving = false;
    e->failed = static_cast<bool>(err);
    if (!err) e->source = value;
    bump();
  });
}

void SourceSettings::grantPrograms(Library* lib, bool on) {
  auto p = pluginOf(lib);
  if (!p) return;
  std::weak_ptr<bool> alive = alive_;
  App* app = &app_;
  app_.runWorker([=, this] {
    Error err = p->Grant(on);
    app->post([=, this] {
      // The library pointer is only compared with the listed ones here, not followed, as the
      // library may have been removed while the worker ran.
      if (alive.expired() || !among(app_.sources()->allLibs(), lib)) return;
      if (err) {
        app_.sources()->actionFailed(lib, err, i18n::T("Couldn't change that"));
        return;
      }
      lib->needsSetup = false;
      lib->askedSetup = false;
      lib->setupReason.clear();
      app_.sources()->libraryChanged(lib);
      app_.pluginPage()->bumpLibs();
    });
  });
}

bool SourceSettings::granted(Library* lib) const {
  auto p = pluginOf(lib);
  return p && p->Granted();
}

QVariantList SourceSettings::settingsOf(Library* lib) const {
  QVariantList out;
  if (!lib) return out;
  const music::Info info = lib->src->Info();
  for (const music::Setting& s : info.Settings) {
    out << QVariantMap{{"key", QString::fromStdString(s.Key)},
                       {"label", QString::fromStdString(s.Label)},
                       {"help", QString::fromStdString(s.Help)},
                       {"link", QString::fromStdString(s.Link)},
                       {"type", QString::fromStdString(s.Type)},
                       {"control", QString::fromStdString(controlOf(s, lib->src->Setting(s.Key)))}};
  }
  return out;
}

// Unsaved typing comes first, then a write under way, then the stored value.
QString SourceSettings::fieldText(Library* lib, const QString& key) {
  if (!lib) return {};
  auto it = settingText_.find(slot(lib, key.toStdString()));
  if (it != settingText_.end() && it->second.typed) return QString::fromStdString(it->second.text);
  return QString::fromStdString(pendingSetting(lib, key.toStdString()));
}

void SourceSettings::typeField(Library* lib, const QString& key, const QString& text) {
  if (!lib) return;
  field& f = settingText_[slot(lib, key.toStdString())];
  f.text = text.toStdString();
  f.typed = true;
}

void SourceSettings::keepSetting(Library* lib, const QString& key) {
  if (!lib) return;
  auto it = settingText_.find(slot(lib, key.toStdString()));
  if (it == settingText_.end() || !it->second.typed) return;
  // The text stays marked as typed until finish sees the write succeed, so a failed save leaves it
  // in the field.
  saveSetting(lib, key.toStdString(), it->second.text);
}

// Returns the edit of a setting, creating it from the stored value if there is none. The reference
// lasts only until the entry is replaced or erased. Callers must pass a library, as it is not
// checked here.
SourceSettings::settingEdit& SourceSettings::lookup(Library* lib, const std::string& key) {
  const std::string stored = lib->src->Setting(key);
  std::shared_ptr<settingEdit>& e = settingEdits_[slot(lib, key)];
  // An untouched edit follows the store: with value and source both "a" and "b" now stored, it is
  // rebuilt from "b". One that is changed, failed or saving is kept, so the user's input is not
  // lost.
  const bool stale = e && !e->saving && !e->failed && e->value == e->source && stored != e->source;
  if (!e || stale) e = std::make_shared<settingEdit>(settingEdit{stored, stored});
  return *e;
}

const SourceSettings::settingEdit* SourceSettings::editOf(Library* lib, const std::string& key) const {
  auto it = settingEdits_.find(slot(lib, key));
  return it == settingEdits_.end() ? nullptr : it->second.get();
}

QVariantMap SourceSettings::edit(Library* lib, const QString& key) {
  if (!lib) return {};
  const settingEdit& e = lookup(lib, key.toStdString());
  const bool changed = e.failed || e.value != e.source;
  return QVariantMap{{"value", QString::fromStdString(e.value)},
                     {"source", QString::fromStdString(e.source)},
                     {"saving", e.saving},
                     {"failed", e.failed},
                     {"buttons", !e.saving && changed}};
}

QStringList SourceSettings::selectEntries(Library* lib, const QString& key) {
  if (!lib) return {};
  const std::optional<music::Setting> s = declared(lib, key.toStdString());
  if (!s) return {};
  // The entries are built from the edited value, as in selectIndex, so list and index agree even
  // when the extra entry shifts the options by one.
  return settingEntries(s->Options, lookup(lib, key.toStdString()).value, nullptr);
}

int SourceSettings::selectIndex(Library* lib, const QString& key) {
  if (!lib) return -1;
  const std::optional<music::Setting> s = declared(lib, key.toStdString());
  if (!s) return -1;
  int at = -1;
  settingEntries(s->Options, lookup(lib, key.toStdString()).value, &at);
  return at;
}

void SourceSettings::chooseEntry(Library* lib, const QString& key, const QString& label) {
  if (!lib) return;
  const std::string k = key.toStdString();
  const std::optional<music::Setting> s = declared(lib, k);
  if (!s) return;
  const std::string want = label.toStdString();
  for (const music::SettingOption& o : s->Options) {
    // The extra entry for an undeclared value normally matches no option's label, so choosing it
    // changes nothing.
    if (o.Label != want) continue;
    settingEdit& e = lookup(lib, k);
    if (e.saving) return;
    e.value = o.Value;
    bump();
    keepTypedSetting(lib, k);
    return;
  }
}

void SourceSettings::flip(Library* lib, const QString& key, bool on) {
  if (!lib) return;
  settingEdit& e = lookup(lib, key.toStdString());
  // While a save runs the value is frozen, because on success the saved value becomes the source.
  if (e.saving) return;
  e.value = on ? "true" : "false";
  bump();
  keepTypedSetting(lib, key.toStdString());
}

// Typing only updates the edit; nothing is written until save is called.
void SourceSettings::typePassword(Library* lib, const QString& key, const QString& text) {
  if (!lib) return;
  settingEdit& e = lookup(lib, key.toStdString());
  if (e.saving || e.value == text.toStdString()) return;
  e.value = text.toStdString();
  bump();
}

void SourceSettings::save(Library* lib, const QString& key) {
  if (!lib) return;
  // keepTypedSetting reads the map without creating an entry, so lookup first makes or refreshes
  // it.
  lookup(lib, key.toStdString());
  keepTypedSetting(lib, key.toStdString());
}

void SourceSettings::discard(Library* lib, const QString& key) {
  if (!lib) return;
  const std::string k = key.toStdString();
  settingEdit& e = lookup(lib, k);
  if (e.saving) return;
  // After a failed write the source value is put back and written again; failed is still set,
  // which gets it past the check for an unchanged value. Without a failure nothing needs writing,
  // and dropping the edit makes the next lookup start from the store.
  if (e.failed) {
    e.value = e.source;
    bump();
    keepTypedSetting(lib, k);
    return;
  }
  settingEdits_.erase(slot(lib, k));
  bump();
}

}  // namespace vozo::app

#include "moc_source_settings.cpp"

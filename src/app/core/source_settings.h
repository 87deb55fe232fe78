// A source's settings as the user changes them: the text of each plain
// field, the edit of each typed control (select, switch, password), the
// writes queued for each source, and the grant of a plug-in's right to
// start programs. Owned by the sources, reached from QML as `App.sources.settings`.
//
// Writes of one source form a chain: each waits on a worker until the one
// queued before it has returned from SetSetting, so they reach the source in
// the order asked; writes of different sources run side by side. Every
// field here is touched on the UI thread only; a worker hands its outcome
// back by post.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "music/error.h"
#include "music/music.h"

namespace vozo::app {

class App;
class Library;

// Whether a select's options can be shown as a choice list: at least one,
// every one labelled, no value and no label twice.
bool validSettingOptions(const std::vector<music::SettingOption>& options);
// The select's entries for the value: the option labels, preceded, when no
// option holds the value, by "Current value [value]" made unlike every label
// with trailing spaces. `chosen` gets the index of the entry shown.
QStringList settingEntries(const std::vector<music::SettingOption>& options, const std::string& value, int* chosen);

class SourceSettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // Moves whenever a field's text, an edit or a queued write changes; the
  // controls read it.
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)

 public:
  // One value on its way to a source; compared by identity.
  struct settingWrite {
    std::string value;
  };
  // The edit of a typed control.
  struct settingEdit {
    std::string source;  // the value last known to be stored
    std::string value;   // the value chosen or typed
    bool saving = false;
    bool failed = false;
  };
  // Closed once its write's SetSetting has returned; compared by identity.
  struct completion {
    std::promise<void> closed;
    std::shared_future<void> done = closed.get_future().share();
  };

  explicit SourceSettings(App& app);
  ~SourceSettings() override;

  int rev() const { return rev_; }

  // The value queued for the setting while a write of it is pending, else
  // the value the source holds.
  std::string pendingSetting(Library* lib, const std::string& key) const;
  // Queues one write. Without `done`, a value equal to pendingSetting
  // queues nothing; `done` is called on the UI thread with the outcome
  // before the toast and the refresh.
  void saveSetting(Library* lib, const std::string& key, const std::string& value,
                   std::function<void(const Error&)> done = {});
  // Saves a typed edit, unless one of its writes runs or it holds neither a
  // change nor a failure.
  void keepTypedSetting(Library* lib, const std::string& key);
  // Grants or withdraws lib's right to start programs on a worker.
  Q_INVOKABLE void grantPrograms(vozo::app::Library* lib, bool on);
  // Whether lib's plug-in may start programs now.
  Q_INVOKABLE bool granted(vozo::app::Library* lib) const;

  // lib's declared settings, each a map of key, label, help, link, type and
  // control: "select", "boolean" or "password" for a typed control, else
  // "text".
  Q_INVOKABLE QVariantList settingsOf(vozo::app::Library* lib) const;

  // A plain field. Its text: the user's typing when there is some since the
  // field was seeded or saved, else what pendingSetting answers.
  Q_INVOKABLE QString fieldText(vozo::app::Library* lib, const QString& key);
  // The user typed `text` into the field.
  Q_INVOKABLE void typeField(vozo::app::Library* lib, const QString& key, const QString& text);
  // Enter or leaving the field: writes what the user typed, when it differs
  // from pendingSetting; a field not typed into writes nothing.
  Q_INVOKABLE void keepSetting(vozo::app::Library* lib, const QString& key);

  // A typed control's edit, renewed first when the stored value changed
  // elsewhere while it held nothing unsaved: value, source, saving, failed,
  // and buttons (Save and Discard usable).
  Q_INVOKABLE QVariantMap edit(vozo::app::Library* lib, const QString& key);
  // A select's entries and the index of the one shown.
  Q_INVOKABLE QStringList selectEntries(vozo::app::Library* lib, const QString& key);
  Q_INVOKABLE int selectIndex(vozo::app::Library* lib, const QString& key);
  // The user picked the entry of that label; "Current value" picks nothing.
  Q_INVOKABLE void chooseEntry(vozo::app::Library* lib, const QString& key, const QString& label);
  // The switch was flipped.
  Q_INVOKABLE void flip(vozo::app::Library* lib, const QString& key, bool on);
  // The password was typed: nothing is written yet.
  Q_INVOKABLE void typePassword(vozo::app::Library* lib, const QString& key, const QString& text);
  Q_INVOKABLE void save(vozo::app::Library* lib, const QString& key);
  // After a failure the stored value is written back; otherwise the edit
  // goes and the next look shows the stored value.
  Q_INVOKABLE void discard(vozo::app::Library* lib, const QString& key);

  // For tests: the queued writes and the edits.
  bool saving(Library* lib) const { return settingSaves_.contains(lib); }
  const settingEdit* editOf(Library* lib, const std::string& key) const;

 Q_SIGNALS:
  void revChanged();

 private:
  struct field {
    std::string text;
    bool typed = false;  // typed into since seeded or saved
  };
  static std::string slot(const Library* lib, const std::string& key);
  std::optional<music::Setting> declared(Library* lib, const std::string& key) const;
  // The edit of the slot, made or renewed from the stored value.
  settingEdit& lookup(Library* lib, const std::string& key);
  void finish(Library* lib, const std::string& key, const Error& err, const std::shared_ptr<settingWrite>& write,
              const std::shared_ptr<completion>& done, const std::function<void(const Error&)>& callback);
  void bump();

  App& app_;
  std::map<std::string, field> settingText_;
  std::map<std::string, std::shared_ptr<settingEdit>> settingEdits_;
  std::map<Library*, std::shared_ptr<completion>> settingSaves_;
  std::map<std::string, std::shared_ptr<settingWrite>> settingPending_;
  int rev_ = 0;
  // Set while the record lives; posted outcomes check it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vozo::app

// What one plug-in card or detail shows of a source, and of a registry
// entry, for the views' bindings: typed properties that follow the plug-ins
// page, the installer, the detail, the settings and the source settings,
// and tell only when one of their own values moved.
//
// Threads: UI thread only.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

#include "app/core/library.h"

namespace vozo::app {

class App;

// Connects a facts object to the features whose change may move what it
// shows; read runs on each. The registry's index moves with every search
// keystroke, so only the entries' facts follow it.
class FactsWatch {
 public:
  enum : unsigned { OnSources = 1, OnInstaller = 2, OnSettings = 4, OnSourceSettings = 8, OnRegistry = 16 };
  void watch(QObject* owner, App& app, unsigned what, const std::function<void()>& read);
  void clear();
  ~FactsWatch() { clear(); }

 private:
  std::vector<QMetaObject::Connection> conns_;
};

class PluginFacts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vozo::app::Library* library READ library WRITE setLibrary NOTIFY libraryChanged)
  // The page's facts.
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY changed)
  Q_PROPERTY(int status READ status NOTIFY changed)
  Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
  Q_PROPERTY(QString setupHint READ setupHint NOTIFY changed)
  // The installer's.
  Q_PROPERTY(bool changing READ changing NOTIFY changed)
  Q_PROPERTY(bool removable READ removable NOTIFY changed)
  Q_PROPERTY(int checked READ checked NOTIFY changed)
  Q_PROPERTY(QString availableUpdate READ availableUpdate NOTIFY changed)
  Q_PROPERTY(QString updateStatus READ updateStatus NOTIFY changed)
  Q_PROPERTY(bool updateFailed READ updateFailed NOTIFY changed)
  // The detail's.
  Q_PROPERTY(int detailStatus READ detailStatus NOTIFY changed)
  Q_PROPERTY(QString setupLine READ setupLine NOTIFY changed)
  Q_PROPERTY(bool detailRemovable READ detailRemovable NOTIFY changed)
  Q_PROPERTY(QString detailStatusText READ detailStatusText NOTIFY changed)
  Q_PROPERTY(QString accountText READ accountText NOTIFY changed)
  Q_PROPERTY(QString accountAction READ accountAction NOTIFY changed)
  Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
  // The source settings': whether its programs were allowed.
  Q_PROPERTY(bool granted READ granted NOTIFY changed)

 public:
  explicit PluginFacts(QObject* parent = nullptr);
  Library* library() const { return lib_; }
  void setLibrary(Library* lib);

  bool enabled() const { return v_.enabled; }
  bool canSwitch() const { return v_.canSwitch; }
  int status() const { return v_.status; }
  QString accountName() const { return v_.accountName; }
  QString setupHint() const { return v_.setupHint; }
  bool changing() const { return v_.changing; }
  bool removable() const { return v_.removable; }
  int checked() const { return v_.checked; }
  QString availableUpdate() const { return v_.availableUpdate; }
  QString updateStatus() const { return v_.updateStatus; }
  bool updateFailed() const { return v_.updateFailed; }
  int detailStatus() const { return v_.detailStatus; }
  QString setupLine() const { return v_.setupLine; }
  bool detailRemovable() const { return v_.detailRemovable; }
  QString detailStatusText() const { return v_.detailStatusText; }
  QString accountText() const { return v_.accountText; }
  QString accountAction() const { return v_.accountAction; }
  QString primaryLabel() const { return v_.primaryLabel; }
  bool granted() const { return v_.granted; }

 Q_SIGNALS:
  void libraryChanged();
  void changed();

 private:
  struct values {
    bool enabled = false, canSwitch = false;
    int status = 0;
    QString accountName, setupHint;
    bool changing = false, removable = false;
    int checked = 0;
    QString availableUpdate, updateStatus;
    bool updateFailed = false;
    int detailStatus = 0;
    QString setupLine;
    bool detailRemovable = false, granted = false;
    QString detailStatusText, accountText, accountAction, primaryLabel;
    friend bool operator==(const values&, const values&) = default;
  };
  void read();
  QPointer<Library> lib_;
  QMetaObject::Connection nameWatch_;
  FactsWatch watch_;
  values v_;
};

// A registry entry's facts, by its id.
class EntryFacts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
  Q_PROPERTY(int status READ status NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(bool installed READ installed NOTIFY changed)
  Q_PROPERTY(bool removable READ removable NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  explicit EntryFacts(QObject* parent = nullptr);
  QString entryId() const { return id_; }
  void setEntryId(const QString& id);
  int status() const { return v_.status; }
  bool busy() const { return v_.busy; }
  QString caption() const { return v_.caption; }
  bool installed() const { return v_.installed; }
  bool removable() const { return v_.removable; }
  QString error() const { return v_.error; }

 Q_SIGNALS:
  void entryIdChanged();
  void changed();

 private:
  struct values {
    int status = 0;
    bool busy = false;
    QString caption;
    bool installed = false, removable = false;
    QString error;
    friend bool operator==(const values&, const values&) = default;
  };
  void read();
  QString id_;
  FactsWatch watch_;
  values v_;
};

// One source setting's edit as its controls show it. Made by QML, it reads
// once all three of its keys are set, not once per key.
class SettingFacts : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(vozo::app::Library* library READ library WRITE setLibrary NOTIFY keyChanged)
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
  // Whether the edit is read (typed controls); a text field reads the
  // field's text only.
  Q_PROPERTY(bool typed READ typed WRITE setTyped NOTIFY keyChanged)
  // The edit's record (see SourceSettings::edit); empty unless typed.
  Q_PROPERTY(QVariantMap edit READ edit NOTIFY changed)
  Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
  // A choice list's entries and the one chosen.
  Q_PROPERTY(QStringList entries READ entries NOTIFY changed)
  Q_PROPERTY(int chosen READ chosen NOTIFY changed)

 public:
  explicit SettingFacts(QObject* parent = nullptr);
  Library* library() const { return lib_; }
  void setLibrary(Library* lib);
  QString key() const { return key_; }
  void setKey(const QString& key);
  bool typed() const { return typed_; }
  void setTyped(bool typed);
  QVariantMap edit() const { return edit_; }
  QString fieldText() const { return fieldText_; }
  QStringList entries() const { return entries_; }
  int chosen() const { return chosen_; }
  // Reads the field's text again (a field that lost its focus shows what
  // is kept).
  Q_INVOKABLE void reread() { read(); }
  void classBegin() override { building_ = true; }
  void componentComplete() override {
    building_ = false;
    read();
  }

 Q_SIGNALS:
  void keyChanged();
  void changed();

 private:
  void read();
  QPointer<Library> lib_;
  QString key_;
  bool typed_ = false;
  bool building_ = false;
  FactsWatch watch_;
  QVariantMap edit_;
  QString fieldText_;
  QStringList entries_;
  int chosen_ = -1;
};

}  // namespace vozo::app

// The settings window: its one window, the section chosen and the search
// (both outlive the window), the sections' description and what their rows
// do. Owned by the App, reached from QML as `App.settingsWindow`; the window
// itself is the view SettingsView.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/captions_facts.h"
#include "app/core/settings_sections.h"
#include "app/kit/keyed_list.h"

namespace vozo::app {

class App;

// Creates the folder with its missing parents (0755; a failure is ignored)
// and asks the desktop to show it.
void openFolder(const std::filesystem::path& path);
// How openFolder asks the desktop; replaceable for tests.
extern std::function<bool(const QUrl&)> openDesktopUrl;

class SettingsWindow;

// What one row's control shows, for the row's bindings: it follows every
// change of the settings and tells only when its own values moved.
class SettingState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(vozo::app::SettingsWindow* window READ window WRITE setWindow NOTIFY watchChanged)
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY watchChanged)
  Q_PROPERTY(bool on READ on NOTIFY changed)
  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(bool disabled READ disabled NOTIFY changed)
  Q_PROPERTY(QString liveText READ liveText NOTIFY changed)
  Q_PROPERTY(QString liveHelp READ liveHelp NOTIFY changed)

 public:
  using QObject::QObject;
  // Made by QML, it reads once its window and key are both set.
  void classBegin() override { building_ = true; }
  void componentComplete() override {
    building_ = false;
    read();
  }
  SettingsWindow* window() const { return window_; }
  void setWindow(SettingsWindow* w);
  QString key() const { return key_; }
  void setKey(const QString& key);
  bool on() const { return on_; }
  int index() const { return index_; }
  bool disabled() const { return disabled_; }
  QString liveText() const { return liveText_; }
  QString liveHelp() const { return liveHelp_; }

 Q_SIGNALS:
  void watchChanged();
  void changed();

 private:
  void read();
  QPointer<SettingsWindow> window_;
  QMetaObject::Connection watch_;
  QString key_;
  bool on_ = false, disabled_ = false;
  bool building_ = false;
  int index_ = -1;
  QString liveText_, liveHelp_;
};

class SettingsWindow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The section chosen in the sidebar ("" for the first) and the search text.
  Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // Moves with every change of the settings or of the captions facts; each
  // row's SettingState reads its getters again on it.
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)
  // The sidebar: maps of id, title, icon.
  Q_PROPERTY(QVariantList sections READ sectionList NOTIFY sectionsChanged)
  // The content, rebuilt only when what it shows changed: the id of the
  // section shown, the header's title, whether this is a search, and the
  // groups (records of id, heading and rows, a list of row records keyed by
  // their control). Both lists change by the rows that come and go, so a
  // narrowing search keeps the rows that still show.
  Q_PROPERTY(QString shown READ shown NOTIFY contentChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY contentChanged)
  Q_PROPERTY(bool searching READ searching NOTIFY contentChanged)
  // A search that no row answers.
  Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY contentChanged)
  Q_PROPERTY(vozo::app::kit::KeyedList* groups READ groups CONSTANT)
  // The window's fixed texts in the current language: title, search,
  // searchLabel, none, name, version.
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY sectionsChanged)
  Q_PROPERTY(QQuickWindow* window READ window NOTIFY windowChanged)

 public:
  SettingsWindow(App& app, std::function<std::vector<std::string>()> systemLanguages);
  ~SettingsWindow() override;

  // Opens the window, or shows, raises and activates the open one; measures
  // the song cache either way. Nothing before the main window exists.
  Q_INVOKABLE void open();
  // Closes the window (Ctrl+W).
  Q_INVOKABLE void close();
  QQuickWindow* window() const { return window_; }

  QString page() const { return QString::fromStdString(page_); }
  void setPage(const QString& id);
  QString query() const { return QString::fromStdString(query_); }
  void setQuery(const QString& text);
  // A sidebar click: shows the section and ends the search.
  Q_INVOKABLE void choose(const QString& id);
  int rev() const { return rev_; }

  // The sections present now, in order, titles in the current language.
  std::vector<settingsSection> sections();
  QVariantList sectionList() const { return sectionList_; }
  QString shown() const { return QString::fromStdString(shown_); }
  QString heading() const { return QString::fromStdString(heading_); }
  bool searching() const { return searching_; }
  bool nothingFound() const { return searching_ && content_.isEmpty(); }
  kit::KeyedList* groups() const { return groups_; }
  // The groups as plain maps, their rows as lists.
  QVariantList content() const { return content_; }
  QVariantMap texts() const;
  // How many times the content was rebuilt.
  int contentBuilds() const { return contentBuilds_; }

  // The drawn rows' controls, by key: what they show and what they do.
  Q_INVOKABLE int indexOf(const QString& key) const;
  Q_INVOKABLE bool isOn(const QString& key) const;
  Q_INVOKABLE bool isDisabled(const QString& key) const;
  Q_INVOKABLE QString liveText(const QString& key) const;
  Q_INVOKABLE QString liveHelp(const QString& key) const;
  Q_INVOKABLE void pick(const QString& key, int index);
  Q_INVOKABLE void flip(const QString& key, bool on);
  Q_INVOKABLE void press(const QString& key);

  // Stores and applies a language ("system", "en" or "zh-CN"): menus, tray,
  // window title, and the local and a current plug-in library reload.
  void setLanguage(const std::string& language);
  // The captions facts; none (the default) offers no captions.
  void setCaptions(CaptionsFacts* facts);
  CaptionsFacts* captions() const { return captions_; }
  // Renders a retro player's art ("vinyl" or "cassette") on a worker; at most
  // once per style and run. Replaceable for tests.
  void setRenderArt(std::function<void(const std::string& style)> render) { renderArt_ = std::move(render); }

 Q_SIGNALS:
  void pageChanged();
  void queryChanged();
  void revChanged();
  void sectionsChanged();
  void contentChanged();
  void windowChanged();

 private:
  std::function<void(const std::string& style)> renderArt_;
  struct contentKey {
    std::string page, query, lang;
    int libsRev = 0;
    qint64 cacheUsed = -1;
    bool podcasts = false;
    captionFacts captions;
    friend bool operator==(const contentKey&, const contentKey&) = default;
  };
  // Works out the sections and, when its key moved, the content.
  void refresh();
  void bump();
  void startArt(const std::string& style);
  void savePlace();
  const settingsControl* control(const QString& key) const;

  App& app_;
  std::function<std::vector<std::string>()> systemLanguages_;
  QPointer<QQuickWindow> window_;
  // Closed windows waiting to be deleted; they go with this object at the
  // latest, as their bindings read it.
  std::vector<QPointer<QQuickWindow>> closed_;
  QPointer<CaptionsFacts> captions_;
  std::string page_, query_;
  int rev_ = 0;
  int libsRev_ = 0;
  std::string navKey_;
  bool built_ = false;
  contentKey key_;
  QVariantList sectionList_;
  std::string shown_, heading_;
  bool searching_ = false;
  QVariantList content_;
  // A child of this object, as is each group's list of rows, kept by id.
  kit::KeyedList* groups_;
  std::map<QString, kit::KeyedList*> rowLists_;
  int contentBuilds_ = 0;
  std::map<QString, settingsControl> controls_;
  std::set<std::string> artStarted_;
};

}  // namespace vozo::app

// The window's shell: the toast, the overlays and dialogs over the pages
// (which one Escape closes), the player bar's shown state, the menus, the
// tray and the updater they offer, the web sign-in windows, and what other
// windows would see of the player. Owned by the App, reached from QML as `App.shell`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/window_sync.h"

class QQuickItem;

namespace vozo::app {

class App;
class Menus;
class SignIn;
class Tray;
class Updates;

class Shell : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("app/core/menus.h")
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(vozo::app::Menus* menus READ menus CONSTANT)
  // The text the toast host shows next; empty once it took it.
  Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
  Q_PROPERTY(bool accountOpen READ accountOpen WRITE setAccountOpen NOTIFY accountOpenChanged)
  Q_PROPERTY(bool searchOpen READ searchOpen WRITE setSearchOpen NOTIFY searchOpenChanged)
  // Whether anything covers the pages: now playing, peek, search, account
  // or a dialog.
  Q_PROPERTY(bool overlayOpen READ hasOverlayOpen NOTIFY overlayChanged)
  // The player bar: whether the page scrolled under its bottom, expanded or
  // compact, the room the pages leave for it, shown, and shown at once
  // without its slide.
  Q_PROPERTY(bool underBottom READ underBottom WRITE setUnderBottom NOTIFY underBottomChanged)
  Q_PROPERTY(bool barExpanded READ barExpanded WRITE setBarExpanded NOTIFY barExpandedChanged)
  Q_PROPERTY(int pageBottom READ pageBottom WRITE setPageBottom NOTIFY pageBottomChanged)
  Q_PROPERTY(bool playbarVisible READ playbarVisible WRITE setPlaybarVisible NOTIFY playbarVisibleChanged)
  Q_PROPERTY(bool playbarSnap READ playbarSnap WRITE setPlaybarSnap NOTIFY playbarSnapChanged)

 public:
  explicit Shell(App& app);
  ~Shell() override;

  Menus* menus() const { return menus_.get(); }
  Tray& tray() const { return *tray_; }
  Updates* updates() const { return updates_.get(); }
  SignIn& signIn() const { return *signIn_; }

  const std::string& toast() const { return toast_; }
  QString toastText() const { return QString::fromStdString(toast_); }
  void setToast(const std::string& text);
  // The toast host took the text; the same text may show again later.
  Q_INVOKABLE void takeToast() { setToast({}); }

  bool accountOpen() const { return accountOpen_; }
  void setAccountOpen(bool on);
  bool searchOpen() const { return searchOpen_; }
  void setSearchOpen(bool on);

  bool hasOverlayOpen() const;
  // Adds a dialog's open flag to what counts as an overlay; the dialog calls
  // overlaysMoved whenever the flag moves.
  void addDialog(std::function<bool()> open) { dialogs_.push_back(std::move(open)); }
  void overlaysMoved() { Q_EMIT overlayChanged(); }
  // Escape: closes whichever of peek and now playing opened last, else
  // leaves a page other than home when nothing covers it.
  Q_INVOKABLE void escape();
  // The window's active state: becoming active after being behind freshens
  // the page.
  Q_INVOKABLE void windowActive(bool active);

  bool underBottom() const { return underBottom_; }
  void setUnderBottom(bool on);
  bool barExpanded() const { return barExpanded_; }
  void setBarExpanded(bool on);
  int pageBottom() const { return pageBottom_; }
  void setPageBottom(int px);
  bool playbarVisible() const { return playbarVisible_; }
  void setPlaybarVisible(bool on);
  bool playbarSnap() const { return playbarSnap_; }
  void setPlaybarSnap(bool on);
  // With the view growing from the bar cover and a track loaded: the player
  // bar shows again at once, for the view that shrinks back into it.
  Q_INVOKABLE void snapPlaybar();

  // Whether the item takes typed text, so window keys must leave it alone.
  Q_INVOKABLE bool takesText(QQuickItem* item) const;
  // Stores the player's signature when it changed (window_sync.h).
  Q_INVOKABLE void syncWindows();
  const WindowSync& windowSync() const { return windowSync_; }

 Q_SIGNALS:
  void toastChanged();
  void accountOpenChanged();
  void searchOpenChanged();
  void overlayChanged();
  void underBottomChanged();
  void barExpandedChanged();
  void pageBottomChanged();
  void playbarVisibleChanged();
  void playbarSnapChanged();

 private:
  App& app_;
  std::string toast_;
  bool accountOpen_ = false, searchOpen_ = false;
  // The open flags of the dialogs, each added as its dialog lands.
  std::vector<std::function<bool()>> dialogs_;
  // When peek and now playing last opened, in one count: Escape closes the
  // later one.
  int openCount_ = 0, peekOpenedAt_ = 0, npOpenedAt_ = 0;
  bool wasBehind_ = false;
  bool underBottom_ = false;
  bool barExpanded_ = true;
  int pageBottom_ = 32;
  bool playbarVisible_ = false, playbarSnap_ = false;
  WindowSync windowSync_;
  // Declared before the menus and the tray, which offer it.
  std::unique_ptr<Updates> updates_;
  std::unique_ptr<Menus> menus_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<SignIn> signIn_;
};

}  // namespace vozo::app

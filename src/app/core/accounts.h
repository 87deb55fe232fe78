// Accounts: what each source knows of its signed-in user, the three flows
// that change it (fetching the account, signing in, signing out), the one
// sign-in dialog's state and the QR code of a sign-in prompt. A child of the
// App, reached from QML as the `Accounts` singleton; the dialog as
// `Accounts.dialog`.
//
// Threads: UI thread only. Source calls run on worker tasks and return by
// the App's post; the prompt callback runs on the source's own thread and
// only posts. The dialog's generation decides what an answer may touch.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/view_timer.h"
#include "music/music.h"
#include "music/result.h"

namespace vozo::app {

class App;
class Library;

// A QR code: n × n modules, row by row, true where dark. No quiet zone.
struct qrCode {
  int n = 0;
  std::vector<bool> dark;
  bool at(int r, int c) const { return dark[static_cast<size_t>(r) * n + c]; }
};

// The text encoded at level M in 8-bit mode, or the encoder's failure:
// "too long for a QR code" when the text does not fit, else the system's
// text.
Result<qrCode> encodeQR(const std::string& text);

// One sign-in attempt as the dialog shows it.
struct signInAttempt {
  Library* lib = nullptr;
  bool waiting = false;
  // Bumped by each new attempt; an answer for an older one touches nothing.
  int gen = 0;
  std::string err;
  music::SignInPrompt prompt;
  std::optional<qrCode> qr;
  bool settled = false;
  // The failure before this attempt, shown while it has nothing to show.
  std::string last;
};

// The sign-in dialog. `open` and `rev` notify; the views read the rest
// again on `rev`, which every change of the attempt bumps.
class SignInDialog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)
  Q_PROPERTY(bool waiting READ waiting NOTIFY revChanged)
  Q_PROPERTY(bool settled READ settled NOTIFY revChanged)
  // A running attempt has something to show: a prompt's text, a code, or
  // it has waited long enough.
  Q_PROPERTY(bool shown READ shown NOTIFY revChanged)
  // Waiting with nothing to show and not settled yet: the view's timer
  // runs while this holds.
  Q_PROPERTY(bool quiet READ quiet NOTIFY revChanged)
  Q_PROPERTY(QString title READ title NOTIFY revChanged)
  Q_PROPERTY(QString status READ status NOTIFY revChanged)
  Q_PROPERTY(bool hasCode READ hasCode NOTIFY revChanged)

 public:
  explicit SignInDialog(App& app) : app_(app) {}

  const signInAttempt& attempt() const { return a_; }
  // Changes the attempt and tells the views.
  template <class F>
  void change(F&& f) {
    f(a_);
    bump();
  }

  bool isOpen() const { return open_; }
  void setOpen(bool on);
  int rev() const { return rev_; }
  bool waiting() const { return a_.waiting; }
  bool settled() const { return a_.settled; }
  bool shown() const { return a_.waiting && (!a_.prompt.Text.empty() || a_.qr || a_.settled); }
  bool quiet() const { return a_.waiting && !a_.settled && a_.prompt.Text.empty() && !a_.qr; }
  bool hasCode() const { return a_.qr && shown() && a_.err.empty(); }
  QString title() const;
  QString status() const;

  // The settling timer fired: marks a quiet attempt settled.
  Q_INVOKABLE void settle();
  // "Sign In".
  Q_INVOKABLE void start();
  // "Cancel": closes, and closes the source's web sign-in window.
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void openChanged();
  void revChanged();

 private:
  void bump();
  App& app_;
  signInAttempt a_;
  bool open_ = false;
  int rev_ = 0;
};

class Accounts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(vozo::app::SignInDialog* dialog READ dialog CONSTANT)
  // The sources menu: one row per enabled source ({id, name, current,
  // local, signOut, avatar, icon}), and the entry of the current source
  // (0 none, 1 "My Page", 2 the sign-in entry) with its label.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY menuChanged)
  Q_PROPERTY(int entry READ entry NOTIFY menuChanged)
  Q_PROPERTY(QString signInLabel READ signInLabel NOTIFY menuChanged)
  // The current source's account picture, empty without one.
  Q_PROPERTY(QString avatar READ avatar NOTIFY menuChanged)

 public:
  explicit Accounts(App& app);

  // The App's one, made on first use as its child.
  static Accounts* of(App& app);
  static Accounts* create(QQmlEngine*, QJSEngine*);

  SignInDialog* dialog() { return &dialog_; }

  // Fetches the source's account in the background, one fetch at a time.
  void loadAccount(Library* lib);
  // The refresh after a confirmed change of account.
  void afterAccount(Library* lib);
  // Opens the sign-in dialog for the source, reset; a toast when it cannot
  // sign in.
  void promptSignIn(Library* lib);
  // Starts an attempt for the dialog's source.
  void startSignIn();
  // Takes a prompt of the running attempt.
  void signInPrompted(const music::SignInPrompt& prompt);
  // Signs out: the account goes at once, the source is told in the
  // background and the pages load again once it has answered.
  Q_INVOKABLE void signOut(vozo::app::Library* lib);
  Q_INVOKABLE void promptSignInQ(vozo::app::Library* lib) { if (lib) promptSignIn(lib); }

  QVariantList rows() const;
  int entry() const;
  QString signInLabel() const;
  QString avatar() const;
  // The menu's actions; each closes the menu first.
  Q_INVOKABLE void choose(const QString& id);
  Q_INVOKABLE void signOutOf(const QString& id);
  Q_INVOKABLE void openMyPage();
  Q_INVOKABLE void signInCurrent();

 Q_SIGNALS:
  void menuChanged();

 private:
  void watchLibraries();
  App& app_;
  SignInDialog dialog_;
  std::vector<QMetaObject::Connection> watches_;
};

// Paints a QR code's dark modules, centred, leaving `margin` px free.
class QrCodeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(QrCode)
  Q_PROPERTY(vozo::app::SignInDialog* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
  Q_PROPERTY(double margin MEMBER margin_ NOTIFY dialogChanged)

 public:
  explicit QrCodeItem(QQuickItem* parent = nullptr);
  SignInDialog* dialog() const { return dialog_; }
  void setDialog(SignInDialog* d);
  void paint(QPainter* p) override;

 Q_SIGNALS:
  void dialogChanged();

 private:
  SignInDialog* dialog_ = nullptr;
  QMetaObject::Connection watch_;
  double margin_ = 14;
};

// The dialog view's settling timer: each time an attempt turns quiet it
// waits 250 ms, then marks the attempt settled. Gone with the view, and its
// pending wait with it.
class SignInSettle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vozo::app::SignInDialog* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)

 public:
  explicit SignInSettle(QObject* parent = nullptr);
  SignInDialog* dialog() const { return dialog_; }
  void setDialog(SignInDialog* d);

 Q_SIGNALS:
  void dialogChanged();

 private:
  void watch();
  SignInDialog* dialog_ = nullptr;
  QMetaObject::Connection conn_;
  bool quiet_ = false;
  ViewTimer timer_;
};

// The dark modules of a code in a rectangle: squares of cell + 0.3 px in
// #141416; nothing when the code is empty or the cell is not positive.
void drawQR(QPainter& p, const qrCode& code, double x, double y, double w, double h, double margin);

}  // namespace vozo::app

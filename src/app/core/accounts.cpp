/*
 * Fetches, signs in and signs out the users of the music sources, and drives the sign-in dialog
 * and its QR code. Blocking source calls go to a worker and come back through App::post, so the
 * dialog's attempt and the libraries' account fields change on the UI thread. An attempt starts
 * with promptSignIn, which resets it under a new generation, and runs with startSignIn; prompts
 * and failures of an older generation are dropped. Changes to the attempt go through change(),
 * whose revChanged makes the code item repaint and the settling timer look again. Confirmed
 * account changes end in afterAccount, which reloads what depends on the user.
 */
#include "app/core/accounts.h"

#include <QPainter>

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/browses.h"
#include "app/core/page_loads.h"
#include "app/core/plugin_page.h"
#include "app/core/shell.h"
#include "app/core/sign_in_window.h"
#include "i18n/i18n.h"

namespace vozo::app {

Result<qrCode> encodeQR(const std::string& text) {
  // The encoder reports its reason through errno, so an older value has to be cleared before the
  // call.
  errno = 0;
  // Version 0 lets the library pick the smallest symbol that holds the text.
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                   0, QR_ECLEVEL_M);
  if (!code) {
    if (errno == ERANGE) return Error::New("too long for a QR code");
    return Error::New(std::strerror(errno ? errno : EINVAL));
  }
  qrCode out;
  out.n = code->width;
  out.dark.resize(static_cast<size_t>(out.n) * out.n);
  // Each module is a byte whose lowest bit means dark; the other bits describe its role in the
  // symbol and are masked off.
  for (size_t i = 0; i < out.dark.size(); ++i) out.dark[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return out;
}

void drawQR(QPainter& p, const qrCode& code, double x, double y, double w, double h, double margin) {
  const int n = code.n;
  if (n <= 0) return;
  // The shorter side decides the cell size, so modules stay square. With w = h = 228, margin 14
  // and n = 25, a cell is (228 - 28) / 25 = 8 and the code starts 14 px in. A margin that uses up
  // the rectangle gives a cell of 0 or less, and nothing is drawn.
  const double cell = (std::min(w, h) - 2 * margin) / n;
  if (cell <= 0) return;
  const double left = x + (w - n * cell) / 2, top = y + (h - n * cell) / 2;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x14, 0x14, 0x16));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      // The extra 0.3 makes neighbouring dark modules overlap, so fractional cell sizes leave no
      // hairlines between them.
      if (code.at(r, c)) p.drawRect(QRectF(left + c * cell, top + r * cell, cell + 0.3, cell + 0.3));
    }
  }
  p.restore();
}

void SignInDialog::setOpen(bool on) {
  if (open_ == on) return;
  open_ = on;
  Q_EMIT openChanged();
}

void SignInDialog::bump() {
  ++rev_;
  Q_EMIT revChanged();
}

QString SignInDialog::title() const {
  return QString::fromStdString(i18n::Tf("Sign in to %s", a_.lib ? a_.lib->name() : std::string()));
}

// The order decides what wins: the current failure, then the prompt's text, an open sign-in
// window, and plain waiting. While a new attempt is waiting but still quiet, shown() is false and
// the previous failure stays up, so the text doesn't flicker on a quick retry.
QString SignInDialog::status() const {
  if (!a_.err.empty()) return QString::fromStdString(a_.err);
  if (shown()) {
    if (!a_.prompt.Text.empty()) return QString::fromStdString(a_.prompt.Text);
    if (a_.lib) {
      for (const std::string& id : app_.shell()->signIn().pages()) {
        if (id == a_.lib->id) return QString::fromStdString(i18n::T("Continue in the window that opened."));
      }
    }
    return QString::fromStdString(i18n::T("Waiting for you to finish signing in…"));
  }
  if (!a_.last.empty()) return QString::fromStdString(a_.last);
  return QString::fromStdString(i18n::T("You'll finish signing in with the plugin, on a page it opens."));
}

void SignInDialog::settle() {
  // The timer may fire after the attempt has ended, so only a waiting one is marked.
  if (!a_.waiting || a_.settled) return;
  change([](signInAttempt& a) { a.settled = true; });
}

void SignInDialog::start() {
  Accounts::of(app_)->startSignIn();
}

// Leaves the attempt as it is: its generation stays current, and waiting holds until SignIn
// returns or promptSignIn resets it.
void SignInDialog::cancel() {
  setOpen(false);
  if (a_.lib) app_.shell()->signIn().close(a_.lib->id);
}

Accounts::Accounts(App& app) : app_(app), dialog_(app) {
  connect(app.sources(), &Sources::librariesChanged, this, &Accounts::watchLibraries);
  connect(app.sources(), &Sources::librarySwitched, this, &Accounts::menuChanged);
  watchLibraries();
}

// Drops the old connections before making new ones; otherwise a library that stays in the list
// would emit menuChanged once more after each change of the list.
void Accounts::watchLibraries() {
  for (auto& c : watches_) disconnect(c);
  watches_.clear();
  for (Library* lib : app_.sources()->libs()) watches_.push_back(connect(lib, &Library::accountRevChanged, this, &Accounts::menuChanged));
  Q_EMIT menuChanged();
}

namespace {

std::string menuName(const Library* lib) { return lib->id == "local" ? std::string("Vozo Music") : lib->name(); }

}  // namespace

QVariantList Accounts::rows() const {
  QVariantList out;
  for (Library* lib : app_.sources()->libs()) {
    QVariantMap row;
    row["id"] = QString::fromStdString(lib->id);
    row["name"] = QString::fromStdString(menuName(lib));
    row["current"] = lib == app_.sources()->current();
    row["local"] = lib->id == "local";
    // A source that cannot report accounts gives no way to tell whether a user is signed in, so it
    // offers sign-out whenever it supports it. One that can report them offers it only while an
    // account is known.
    row["signOut"] = lib->can("signOut") && (lib->account.has_value() || !lib->can("account"));
    row["signOutLabel"] = QString::fromStdString(i18n::Tf("Sign out of %s", menuName(lib)));
    row["avatar"] = QString::fromStdString(lib->account ? lib->account->ImageURL : std::string());
    row["icon"] = QString::fromStdString(pluginIcon(lib));
    out.push_back(row);
  }
  return out;
}

int Accounts::entry() const {
  const Library* lib = app_.sources()->current();
  if (!lib) return 0;
  if (lib->account && !lib->account->Page.empty()) return 1;
  if (lib->withoutAccount()) return 2;
  return 0;
}

QString Accounts::signInLabel() const {
  const Library* lib = app_.sources()->current();
  return lib ? QString::fromStdString(i18n::Tf("Sign in to %s", lib->name())) : QString();
}

QString Accounts::avatar() const {
  const Library* lib = app_.sources()->current();
  return lib && lib->account ? QString::fromStdString(lib->account->ImageURL) : QString();
}

void Accounts::choose(const QString& id) {
  app_.shell()->setAccountOpen(false);
  app_.sources()->switchTo(id.toStdString());
}

void Accounts::signOutOf(const QString& id) {
  app_.shell()->setAccountOpen(false);
  signOut(app_.sources()->libOf(id.toStdString()));
}

void Accounts::openMyPage() {
  app_.shell()->setAccountOpen(false);
  Library* lib = app_.sources()->current();
  // The same condition under which entry() returns 1, checked again because the account may have
  // gone since the menu was drawn.
  if (!lib || !lib->account || lib->account->Page.empty()) return;
  route r;
  r.page = Page::Browse;
  r.src = lib->id;
  r.id = lib->account->Page;
  app_.router().open(r);
  app_.browses()->loadBrowse(lib, r.id, true);
}

void Accounts::signInCurrent() {
  app_.shell()->setAccountOpen(false);
  if (Library* lib = app_.sources()->current()) promptSignIn(lib);
}

Accounts* Accounts::of(App& app) {
  if (auto* found = app.findChild<Accounts*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  auto* made = new Accounts(app);
  // Parenting lets the next call find this object, and ties its lifetime to the App.
  made->setParent(&app);
  // The open dialog covers the window like the others.
  if (Shell* shell = app.shell()) {
    shell->addDialog([made] { return made->dialog()->isOpen(); });
    connect(made->dialog(), &SignInDialog::openChanged, shell, [shell] { shell->overlaysMoved(); });
  }
  return made;
}

Accounts* Accounts::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  Accounts* v = of(*a);
  // Keeps the QML engine from deleting an object that the App owns.
  QQmlEngine::setObjectOwnership(v, QQmlEngine::CppOwnership);
  return v;
}

void Accounts::loadAccount(Library* lib) {
  if (!lib || !lib->can("account") || lib->accountBusy) return;
  lib->accountBusy = true;
  lib->bumpAccount();
  // The shared pointer keeps the source alive for as long as the worker's call runs.
  std::shared_ptr<music::Source> src = lib->src;
  app_.runWorker([this, lib, src] {
    Result<std::optional<music::Account>> got = src->Account();
    app_.post([this, lib, got = std::move(got)] {
      lib->accountBusy = false;
      const bool askedBefore = lib->accountAsked;
      // Set on failure too, so a success after a failed first fetch counts as asked before and
      // takes the full refresh below. The failure itself leaves the known account untouched.
      lib->accountAsked = true;
      if (!got) {
        (void)app_.sources()->problem(lib, got.error(), i18n::T("Couldn't reach this plugin"));
        lib->bumpAccount();
        return;
      }
      const bool had = lib->account.has_value();
      lib->account = *got;
      lib->bumpAccount();
      const bool has = lib->account.has_value();
      // The light path needs a first answer that brings an account to a source whose home page has
      // no error. Otherwise a refresh follows only when an account appeared or went; had and has
      // both true reloads nothing.
      if (!askedBefore && !had && has && lib->homeErr.empty() && !lib->needsSignIn) {
        // The pages loaded fine before the account was known: only the
        // liked flags may differ for the user.
        lib->liked.clear();
        lib->bumpLiked();
        return;
      }
      if (had != has) afterAccount(lib);
    });
  });
}

// Clears the old user's state before asking for new pages, so the order matters. Setting
// accountAsked also keeps a later loadAccount off its light path.
void Accounts::afterAccount(Library* lib) {
  lib->accountAsked = true;
  lib->forget();
  lib->needsSignIn = false;
  lib->askedSignIn = false;
  lib->bumpAccount();
  app_.pageLoads()->loadMine(lib);
  app_.pageLoads()->loadHome(lib);
  const route r = app_.router().shown();
  // A route with an empty src belongs to the current source, so it is reloaded only when that
  // source is the one that changed.
  if (r.src == lib->id || (r.src.empty() && app_.sources()->current() == lib)) app_.sources()->reload(r);
}

// Expects a non-null library; the callers here check it first.
void Accounts::promptSignIn(Library* lib) {
  if (!lib->can("signIn")) {
    app_.shell()->setToast(i18n::Tf("%s isn't available right now", lib->name()));
    return;
  }
  app_.showMain();
  dialog_.setOpen(true);
  dialog_.change([lib](signInAttempt& a) {
    // Clearing the attempt would also set gen back to 0, so the next number is saved first. Going
    // from 3 to 4 makes a late failure or prompt of attempt 3 miss the comparison.
    const int gen = a.gen + 1;
    a = {};
    a.lib = lib;
    a.gen = gen;
  });
}

// Doesn't raise gen: a retry in the same dialog keeps its number, and the waiting check prevents
// two runs under it.
void Accounts::startSignIn() {
  if (!dialog_.attempt().lib || dialog_.attempt().waiting) return;
  dialog_.change([](signInAttempt& a) {
    // Moves the failure into last and empties err in one step, which status() relies on during the
    // quiet start of a retry.
    a.last = std::exchange(a.err, {});
    a.waiting = true;
    a.prompt = {};
    a.qr.reset();
    a.settled = false;
  });
  const int g = dialog_.attempt().gen;
  Library* lib = dialog_.attempt().lib;
  if (QWindow* w = app_.win()) app_.shell()->signIn().setOver(w);
  std::shared_ptr<music::Source> src = lib->src;
  if (auto* prompter = dynamic_cast<music::Prompter*>(src.get())) {
    // Called on the source's own thread, so it reads no dialog state; gen is compared only once
    // the posted part runs on the UI thread.
    prompter->OnSignInPrompt([this, g](const music::SignInPrompt& p) {
      app_.post([this, g, p] {
        if (dialog_.attempt().gen == g) signInPrompted(p);
      });
    });
  }
  app_.runWorker([this, g, lib, src] {
    Result<music::Account> got = src->SignIn();
    app_.post([this, g, lib, got = std::move(got)] {
      // Decides about the dialog only. A late failure is dropped, but a late success still stores
      // the account, since the source really is signed in; it just neither closes the dialog nor
      // switches sources.
      const bool current = g == dialog_.attempt().gen;
      if (!got) {
        if (!current) return;
        dialog_.change([&](signInAttempt& a) {
          a.waiting = false;
          a.err = got.error().Message();
        });
        return;
      }
      if (current) {
        dialog_.setOpen(false);
        dialog_.change([](signInAttempt& a) { a.waiting = false; });
      }
      lib->account = *got;
      afterAccount(lib);
      if (current && app_.sources()->current() != lib) app_.sources()->switchTo(lib->id);
    });
  });
}

// When the code can't be encoded, qr stays empty and the reason goes to err, which status() shows
// first, while the attempt goes on waiting.
void Accounts::signInPrompted(const music::SignInPrompt& prompt) {
  std::optional<qrCode> qr;
  std::string err;
  if (!prompt.QR.empty()) {
    Result<qrCode> code = encodeQR(prompt.QR);
    if (code) qr = std::move(*code);
    else err = code.error().Message();
  }
  dialog_.change([&](signInAttempt& a) {
    a.prompt = prompt;
    a.qr = std::move(qr);
    if (!err.empty()) a.err = std::move(err);
  });
}

// Refreshes twice: at once, so the old user disappears without waiting for the source, and again
// after it has answered, unless an account has arrived meanwhile. A failure is only reported; the
// account is not put back.
void Accounts::signOut(Library* lib) {
  if (!lib) return;
  lib->account.reset();
  afterAccount(lib);
  std::shared_ptr<music::Source> src = lib->src;
  app_.runWorker([this, lib, src] {
    Error err = src->SignOut();
    app_.post([this, lib, err] {
      if (err) {
        app_.sources()->actionFailed(lib, err, i18n::T("Couldn't sign out"));
        return;
      }
      // Pages asked for before the source had signed out may have come
      // back as the old account's: load them once more.
      if (!lib->account) afterAccount(lib);
    });
  });
}

SignInSettle::SignInSettle(QObject* parent) : QObject(parent), timer_([this] {
  if (dialog_) dialog_->settle();
}) {}

void SignInSettle::setDialog(SignInDialog* d) {
  if (dialog_ == d) return;
  disconnect(conn_);
  dialog_ = d;
  // Forgetting the old dialog's state lets watch() see an already quiet new dialog as just turned
  // quiet and start its wait, without needing a revChanged.
  quiet_ = false;
  timer_.stop();
  if (d) conn_ = connect(d, &SignInDialog::revChanged, this, &SignInSettle::watch);
  watch();
  Q_EMIT dialogChanged();
}

void SignInSettle::watch() {
  const bool q = dialog_ && dialog_->quiet();
  // Starts only on the turn to quiet: a second change at 100 ms doesn't push the 250 ms end to
  // 350. The wait isn't stopped when a prompt arrives, as settling an attempt that already shows
  // something alters nothing visible.
  if (q && !quiet_) timer_.start(std::chrono::milliseconds(250));
  quiet_ = q;
}

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setDialog(SignInDialog* d) {
  if (dialog_ == d) return;
  disconnect(watch_);
  dialog_ = d;
  // A new prompt or a reset attempt reaches the screen through revChanged, as the item keeps no
  // copy of the code.
  if (d) watch_ = connect(d, &SignInDialog::revChanged, this, [this] { update(); });
  update();
  Q_EMIT dialogChanged();
}

void QrCodeItem::paint(QPainter* p) {
  if (!dialog_ || !dialog_->attempt().qr) return;
  // Smoothing would blur module edges into grey, which makes a code harder to scan.
  p->setRenderHint(QPainter::Antialiasing, false);
  drawQR(*p, *dialog_->attempt().qr, 0, 0, width(), height(), margin_);
}

}  // namespace vozo::app

#include "moc_accounts.cpp"

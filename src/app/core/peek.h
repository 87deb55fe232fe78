// The peek drawer's state and its navigation: which artist or album it
// shows, the targets it was drilled through, and the steps that change
// them, each of which starts the load of the page it needs. Owned by the
// App, reached from QML as `App.peek`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

namespace vozo::app {

class App;
class Library;

// One thing the drawer can show. `sourceID` is always the id of the library
// resolved when the target was opened or drilled; `id` is never empty.
struct peekTarget {
  Q_GADGET
  Q_PROPERTY(QString sourceID READ qsourceID)
  Q_PROPERTY(QString kind READ qkind)
  Q_PROPERTY(QString id READ qid)
  Q_PROPERTY(QString title READ qtitle)
  Q_PROPERTY(QString image READ qimage)

 public:
  std::string sourceID;
  std::string kind;  // "artist" or "album"
  std::string id;
  std::string title;
  std::string image;

  QString qsourceID() const { return QString::fromStdString(sourceID); }
  QString qkind() const { return QString::fromStdString(kind); }
  QString qid() const { return QString::fromStdString(id); }
  QString qtitle() const { return QString::fromStdString(title); }
  QString qimage() const { return QString::fromStdString(image); }
  friend bool operator==(const peekTarget&, const peekTarget&) = default;
};

// The whole drawer: shown or not, the target on screen (which survives
// closing) and the targets drilled through, oldest first.
struct peekState {
  Q_GADGET
  Q_PROPERTY(bool open MEMBER open)
  Q_PROPERTY(vozo::app::peekTarget current MEMBER current)
  Q_PROPERTY(int depth READ depth)

 public:
  bool open = false;
  peekTarget current;
  std::vector<peekTarget> history;

  int depth() const { return static_cast<int>(history.size()); }
};

// Equal open flags, current targets and histories, entry by entry.
bool peekEqual(const peekState& a, const peekState& b);

class Peek : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(vozo::app::peekState state READ state NOTIFY changed)
  Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
  // What the drawer's body is built for: the current target's source, kind
  // and id, and the depth. Changes only when one of them does.
  Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY bodyKeyChanged)
  Q_PROPERTY(QString sourceID READ sourceID NOTIFY bodyKeyChanged)
  Q_PROPERTY(QString kind READ kind NOTIFY bodyKeyChanged)
  Q_PROPERTY(QString targetId READ targetId NOTIFY bodyKeyChanged)
  Q_PROPERTY(int depth READ depth NOTIFY bodyKeyChanged)

 public:
  explicit Peek(App& app);

  const peekState& state() const { return state_; }
  bool isOpen() const { return state_.open; }
  QString bodyKey() const;
  QString sourceID() const { return state_.current.qsourceID(); }
  QString kind() const { return state_.current.qkind(); }
  QString targetId() const { return state_.current.qid(); }
  int depth() const { return state_.depth(); }

  // Shows the drawer on a target, forgetting any history. Ignored for an
  // empty id, a kind other than "artist" and "album", or when neither the
  // named library nor the current one exists or offers the kind. Closes
  // the sources popover and the search dialog.
  Q_INVOKABLE void openPeek(const QString& sourceID, const QString& kind, const QString& id, const QString& title,
                            const QString& image);
  // Shows a target and remembers the one on screen for back.
  Q_INVOKABLE void drillPeek(const QString& sourceID, const QString& kind, const QString& id, const QString& title,
                             const QString& image);
  // Back one target, or closed at depth 0; nothing while closed.
  Q_INVOKABLE void popPeek();
  // Hides the drawer, keeping its target and history.
  Q_INVOKABLE void closePeek();
  // Starts the load of a target's page (nothing when it is cached or loading).
  void loadPeekTarget(Library* lib, const std::string& kind, const std::string& id);

  // The drawer's target in lib of that kind ("artist" or "album") while it
  // is open; empty otherwise. Page caches keep it when they trim.
  std::string shownIn(const Library* lib, const std::string& kind) const;

 Q_SIGNALS:
  // The state became unequal to the one held.
  void changed();
  void openChanged();
  void bodyKeyChanged();

 private:
  // The enabled library of that id, else (with fallback) the current one.
  Library* resolve(const std::string& sourceID, bool fallback) const;
  // The guards of opening and drilling; the resolved library, or null.
  Library* valid(const QString& sourceID, const QString& kind, const QString& id) const;
  void store(peekState next);

  App& app_;
  peekState state_;
};

}  // namespace vozo::app

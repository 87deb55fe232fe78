// The now-playing view's state the rest of the window reads: whether it is
// asked to be open, its pane, its open progress and pull, and the memos the
// view keeps across openings. Owned by the App, reached from QML as
// `App.nowPlaying`. It reads nothing of the App: what follows from a change
// (the player bar's snap, the tidy-up after a close) the App connects.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vozo::app {

struct Artwork;
class PlayerState;

class NowPlaying : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // Asked to be open; it shows only over a loaded track.
  Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
  Q_PROPERTY(int pane READ pane WRITE setPane NOTIFY paneChanged)
  // The layer's mirrors: open progress (0 closed, 1 open), pull shift in
  // pixels, a pull under way, plain mode (no morph from the bar cover).
  Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged)
  Q_PROPERTY(double shift READ shift WRITE setShift NOTIFY shiftChanged)
  Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)
  Q_PROPERTY(bool still READ still NOTIFY stillChanged)
  // The player bar cover's last rectangle in the window; no width when unknown.
  Q_PROPERTY(QRectF from READ from WRITE setFrom NOTIFY fromChanged)
  // Open over a loaded track, as the root view last said. The caption strip
  // (window buttons and menu titles) wears the dark theme meanwhile,
  // whatever the system's.
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  Q_PROPERTY(int lyricIndex READ lyricIndex WRITE setLyricIndex NOTIFY lyricIndexChanged)
  Q_PROPERTY(int queueIndex READ queueIndex WRITE setQueueIndex NOTIFY queueIndexChanged)

 public:
  NowPlaying(const PlayerState& ps, QObject* parent);

  bool isOpen() const { return open_; }
  void setOpen(bool on);
  int pane() const { return pane_; }
  void setPane(int pane);
  double t() const { return t_; }
  void setT(double t);
  double shift() const { return shift_; }
  void setShift(double px);
  bool held() const { return held_; }
  void setHeld(bool on);
  bool still() const { return still_; }
  void setStill(bool on);
  QRectF from() const { return from_; }
  void setFrom(const QRectF& r);
  bool shown() const { return shown_; }
  // Nothing when the value is unchanged.
  void setShown(bool on);
  int lyricIndex() const { return lyricIndex_; }
  void setLyricIndex(int i);
  int queueIndex() const { return queueIndex_; }
  void setQueueIndex(int i);

  // Ctrl with a digit: the n-th tab (from 1); nothing while closed or
  // without a track.
  Q_INVOKABLE void chooseTab(int n);
  // The tabs' panes and the choice of one; the view installs its own.
  void setTabs(std::function<std::vector<int>()> tabs) { tabs_ = std::move(tabs); }
  void setPaneChooser(std::function<void(int pane)> choose) { choosePane_ = std::move(choose); }
  void choosePane(int pane) { choosePane_(pane); }

  // The finger's pull on the view in pixels; 0 without a pull.
  double pull() const { return pull_; }
  void setPull(double px) { pull_ = px; }
  // The up-next list's scroll row; -1 scrolls afresh.
  int queueAt() const { return queueAt_; }
  void setQueueAt(int row) { queueAt_ = row; }
  // The artwork last shown and its key, kept while the next loads; a null
  // artwork forgets both.
  const std::shared_ptr<const Artwork>& art() const { return art_; }
  const std::string& artKey() const { return artKey_; }
  void keepArt(std::shared_ptr<const Artwork> art, std::string key);

 Q_SIGNALS:
  void openChanged();
  void paneChanged();
  void tChanged();
  void shiftChanged();
  void heldChanged();
  void stillChanged();
  void fromChanged();
  void shownChanged();
  void lyricIndexChanged();
  void queueIndexChanged();

 private:
  const PlayerState& ps_;
  bool open_ = false;
  int pane_ = 0;
  double t_ = 0, shift_ = 0;
  bool held_ = false;
  bool still_ = false;
  QRectF from_;
  bool shown_ = false;
  int lyricIndex_ = -1;
  int queueIndex_ = -1;
  std::function<std::vector<int>()> tabs_ = [] { return std::vector<int>{}; };
  std::function<void(int pane)> choosePane_ = [this](int pane) { setPane(pane); };
  double pull_ = 0;
  int queueAt_ = -1;
  std::shared_ptr<const Artwork> art_;
  std::string artKey_;
};

}  // namespace vozo::app

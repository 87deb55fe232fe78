// The quiet-part watch of one lyrics view (the pane or the stage): whether a
// top comment is due now and which one. It evaluates at once, and again when
// the lyrics, the comments, the settings, playing or the seek revision
// change, and while playing at each slot boundary (20 ms late) by a view
// timer. A result equal to the last keeps the armed timer. The card fades
// with `dim`, which the view animates toward `quiet`. UI thread.
//
//   QuietView { id: qv; lines: lyricLines }   // qv.quiet, qv.comment, qv.commentKey
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

#include "app/core/view_timer.h"
#include "app/views/nowplaying/lyric_lines.h"
#include "music/music.h"
#include "app/views/nowplaying/quiet.h"

namespace vozo::app {


class QuietView : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(vozo::app::LyricLines* lines READ lines WRITE setLines NOTIFY linesChanged)
  // A comment is due now.
  Q_PROPERTY(bool quiet READ quiet NOTIFY quietChanged)
  // The last comment due (kept when `quiet` turns false, so the card fades
  // out with its text): id, author, avatarUrl, text, likes, likesText; empty
  // before the first.
  Q_PROPERTY(QVariantMap comment READ comment NOTIFY commentChanged)
  // What tells one comment from the next: its id, or its text when it has
  // no id.
  Q_PROPERTY(QString commentKey READ commentKey NOTIFY commentChanged)

 public:
  explicit QuietView(QObject* parent = nullptr);

  // The track shown: the loaded one when made.
  std::optional<music::Track> track;
  // The position read at each evaluation; the player's by default.
  std::function<std::chrono::nanoseconds()> position;

  LyricLines* lines() const { return lines_; }
  void setLines(LyricLines* l);
  bool quiet() const { return quiet_; }
  QVariantMap comment() const;
  QString commentKey() const;
  bool armed() const { return timer_.active(); }
  int evaluations() const { return evaluations_; }

  // The opacity of what lies under the card at a dim level: 1 up to 0.01,
  // then 1 − 0.94 × dim; it is not drawn at all above 0.98.
  Q_INVOKABLE static double underOpacity(double dim) { return dim <= 0.01 ? 1 : 1 - 0.94 * dim; }
  Q_INVOKABLE static bool underShown(double dim) { return dim <= 0.98; }

  // Evaluates now.
  void evaluate();

  void classBegin() override { complete_ = false; }
  void componentComplete() override;

 Q_SIGNALS:
  void linesChanged();
  void quietChanged();
  void commentChanged();

 private:
  struct result {
    quietDue due;
    bool playing = false;
    friend bool operator==(const result&, const result&) = default;
  };

  QPointer<LyricLines> lines_;
  bool complete_ = true;
  bool quiet_ = false;
  std::optional<music::Comment> cm_;
  std::optional<result> last_;
  int evaluations_ = 0;
  ViewTimer timer_;
};

}  // namespace vozo::app

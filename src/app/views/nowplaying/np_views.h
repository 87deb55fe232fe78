// What the now-playing views share: the pane memo and its layout kind and
// key, the tab list (kept while equal element by element), the radio
// station, the lossless badge, the captions' revision, and the measures and
// poses of np_geometry for QML. One per application record.
#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>
#include <vector>

#include "app/views/nowplaying/np_geometry.h"
#include "app/views/nowplaying/panes.h"
#include "app/views/nowplaying/quiet.h"

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

class NpViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int pane READ pane NOTIFY paneChanged)
  Q_PROPERTY(int layoutKind READ layoutKind NOTIFY layoutKindChanged)
  Q_PROPERTY(QString paneKey READ paneKey NOTIFY paneKeyChanged)
  // Maps of pane and label, in order.
  Q_PROPERTY(QVariantList tabs READ tabsList NOTIFY tabsChanged)
  Q_PROPERTY(bool lossless READ lossless NOTIFY losslessChanged)
  Q_PROPERTY(QString radioName READ radioName NOTIFY radioNameChanged)
  // The captions' revision (App.captions.rev).
  Q_PROPERTY(int captionsRev READ captionsRev NOTIFY captionsRevChanged)

 public:
  explicit NpViews(App& app);

  static NpViews* of(App& app);
  static NpViews* create(QQmlEngine*, QJSEngine*);

  int pane() const { return pane_; }
  int layoutKind() const { return layoutKindOf(pane_); }
  QString paneKey() const { return paneKey_; }
  const std::vector<npTab>& tabs() const { return tabs_; }
  QVariantList tabsList() const;
  bool lossless() const { return lossless_; }
  QString radioName() const { return radioName_; }
  int captionsRev() const;

  // Caption availability or content changed.
  void bumpCaptions();
  paneFacts facts() const;
  int normalize(int pane) const;

  Q_INVOKABLE void choosePane(int pane);
  Q_INVOKABLE QColor towardWhite(const QColor& c, double f) const;
  // The comment state follows the track; the comments arrive with their view.
  void commentsFor(const music::Track&) {}
  // The timed-lines list (lyrics and captions share it): the line it last
  // scrolled to (-2: scroll even to the same line), the track it belongs to
  // (source, NUL, id) and its scroll offset, kept across rebuilds.
  int lyricAt = -1;
  std::string lyricTrack;
  double lyricScroll = 0;
  // The quiet stretches of the current song, with their key.
  quietState quiet;
  // The comments held for a track (empty until the comments pane lands) and
  // the revision its readers follow.
  commentState comments;
  int commentsRev() const { return commentsRev_; }
  void bumpComments();

  Q_INVOKABLE double coverSize(double w, double h) const { return npCoverSize(w, h); }
  Q_INVOKABLE double columnWidth(double w, double h) const { return npColumnWidth(w, h); }
  Q_INVOKABLE double sideX(double w) const { return npSideX(w); }
  Q_INVOKABLE QRectF fromRect(const QRectF& from, double w, double h) const { return npFromRect(from, w, h); }
  Q_INVOKABLE double radius(double r, double s, double t, bool still, const QRectF& from) const;
  Q_INVOKABLE double riseOpacity(int level, double t, bool still) const { return npRiseAt(level, t, still).opacity; }
  Q_INVOKABLE double riseDrop(int level, double t, bool still) const { return npRiseAt(level, t, still).drop; }
  // {dx, dy, scale} of an element at `own` in the window growing from `from`.
  Q_INVOKABLE QVariantMap morph(const QRectF& own, const QRectF& from, double t, bool still) const;
  // {on, top, right, bottom, left, radius}.
  Q_INVOKABLE QVariantMap clip(const QRectF& from, double w, double h, double t, double shift) const;
  Q_INVOKABLE double smooth(double s) const { return smoothStep(s); }
  // "Leave %s" filled with the station name.
  Q_INVOKABLE QString leaveText(const QString& name) const;
  // The time row's right-hand text: "Buffering…" or the time left.
  Q_INVOKABLE QString remaining(bool loading, double posMs, double durMs) const;

 Q_SIGNALS:
  void paneChanged();
  void layoutKindChanged();
  void paneKeyChanged();
  void tabsChanged();
  void losslessChanged();
  void radioNameChanged();
  void captionsRevChanged();
  void commentsRevChanged();

 private:
  void updatePane();
  void updateTabs();
  void updateStream();
  void updateRadio();

  App& app_;
  int pane_ = 0;
  QString paneKey_;
  std::vector<npTab> tabs_;
  bool lossless_ = false;
  QString radioName_;
  int commentsRev_ = 0;
};

}  // namespace vozo::app

// What a browse page and a section page show, kept apart from their QML:
// each takes the current library and the shown route once, then follows
// the library's pageRev (and, for a section of the home feed, homeRev).
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>

#include "app/core/browse_rows.h"
#include "app/core/library.h"
#include "app/core/play_pair.h"
#include "app/kit/track_list_model.h"

namespace vozo::app {
class Library;
}

namespace vozo::app::browse {

// The browse page of the shown route.
class BrowseView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the page, 1 loading with nothing yet, 2 failed with nothing yet.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString pageId READ pageId CONSTANT)
  Q_PROPERTY(QString err READ err NOTIFY changed)
  // The header: "picture", "lines", "heading" or "none".
  Q_PROPERTY(QString header READ header NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString image READ image NOTIFY changed)
  Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
  // Made anew (a reset) whenever a new page record lands.
  Q_PROPERTY(vozo::app::BrowseRowModel* rows READ rows CONSTANT)

 public:
  explicit BrowseView(QObject* parent = nullptr);
  int state() const { return state_; }
  QString pageId() const { return QString::fromStdString(id_); }
  QString err() const { return err_; }
  QString header() const { return header_; }
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  QString image() const { return image_; }
  QStringList lines() const { return lines_; }
  BrowseRowModel* rows() { return &rows_; }
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  std::string id_;
  int state_ = 1;
  QString err_, header_ = "none", title_, subtitle_, image_;
  QStringList lines_;
  BrowseRowModel rows_;
};

// The section page of the shown route.
class SectionView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the section, 1 its page still loads with nothing yet, 2 gone.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString dateLine READ dateLine CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  // The first song's cover, in place of the day's cover.
  Q_PROPERTY(QString cover READ cover NOTIFY changed)
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks CONSTANT)
  Q_PROPERTY(vozo::app::PlayPair* buttons READ buttons CONSTANT)

 public:
  explicit SectionView(QObject* parent = nullptr);
  int state() const { return state_; }
  QString dateLine() const { return dateLine_; }
  QString title() const { return title_; }
  QString meta() const { return meta_; }
  QString cover() const { return cover_; }
  kit::TrackListModel* tracks() { return &model_; }
  PlayPair* buttons() { return &buttons_; }

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  QPointer<Library> lib_;
  route route_;
  int state_ = 1;
  QString dateLine_, title_, meta_, cover_;
  std::shared_ptr<const music::Browse> page_;
  kit::TrackListModel model_;
  PlayPair buttons_;
};

}  // namespace vozo::app::browse

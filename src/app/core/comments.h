// The comments of the track last shown in the now-playing view: the pages
// fetched so far, merged without repeats, the ranking of the most liked,
// the count beside the pane's tab, posting and liking. Owned by the App,
// a child of the App reached from QML as the `Comments` singleton;
// the list is the object itself, a model keyed by comment id.
//
// Threads: UI thread only; each source call runs on a worker task and its
// answer is applied only while the state still belongs to the same track.
#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "music/music.h"

namespace vozo::app {

class App;
class Library;

// The pure part: one track's comments and the page merge.
struct commentList {
  std::vector<music::Comment> list;
  int64_t total = 0;
  bool more = false;
  bool loaded = false;

  // Appends the page's comments not held before it, in page order. A page
  // that adds nothing new ends the paging (a source that ignores the
  // offset would otherwise be asked again forever); its total still counts.
  void merge(const music::CommentPage& page);
  // The first held comment with the id, or none.
  music::Comment* find(const std::string& id);
  // Turns a held comment's like over, its count never below 0.
  void setLiked(const std::string& id, bool on);
  // The most liked (likes > 0), at most ten, ties in list order.
  std::vector<const music::Comment*> topComments() const;
};

class CommentState : public QAbstractListModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(Comments)
  QML_SINGLETON
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY revChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY revChanged)
  Q_PROPERTY(bool more READ more NOTIFY revChanged)
  Q_PROPERTY(bool posting READ posting NOTIFY revChanged)
  Q_PROPERTY(QString err READ err NOTIFY revChanged)
  // 0 loading, 1 failed, 2 empty, 3 list.
  Q_PROPERTY(int paneState READ paneState NOTIFY revChanged)
  // 0 nothing, 1 the retry chip, 2 "That's all the comments".
  Q_PROPERTY(int foot READ foot NOTIFY revChanged)
  // The source offers a comment box for this track.
  Q_PROPERTY(bool canPost READ canPost NOTIFY revChanged)
  Q_PROPERTY(bool canLike READ canLike NOTIFY revChanged)
  // The count beside the tab label: " 12.3K", empty for none.
  Q_PROPERTY(QString countText READ countText NOTIFY revChanged)
  // The list's "now" in ms since 1970, set when the list state is built.
  Q_PROPERTY(double now READ nowMs NOTIFY revChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, AuthorRole, AvatarRole, TextRole, TimeRole, LikesRole, LikedRole };

  explicit CommentState(App& app);

  // The App's one, made on first use as its child.
  static CommentState* of(App& app);
  static CommentState* create(QQmlEngine*, QJSEngine*);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Makes the state belong to the track; a change of key resets it and
  // asks for the first page when its source offers comments.
  void commentsFor(const music::Track& t);
  // Asks for the next page, one at a time.
  Q_INVOKABLE void loadComments();
  // Posts the trimmed draft.
  Q_INVOKABLE void postComment();
  // Turns a comment's like over at once and tells the source.
  Q_INVOKABLE void toggleCommentLike(const QString& id);
  // The integer the tab shows, kept while a new track's first page loads.
  int commentCount();
  Q_INVOKABLE QString ago(double timeMs) const;
  Q_INVOKABLE QString likeCount(double n) const;

  const std::string& track() const { return track_; }
  Library* lib() const { return lib_; }
  const commentList& held() const { return c_; }
  std::vector<const music::Comment*> topComments() const { return c_.topComments(); }
  const music::Comment* find(const std::string& id) { return c_.find(id); }

  int rev() const { return rev_; }
  QString draft() const { return draft_; }
  void setDraft(const QString& d);
  bool loading() const { return loading_; }
  bool loaded() const { return c_.loaded; }
  bool more() const { return c_.more; }
  bool posting() const { return posting_; }
  QString err() const { return QString::fromStdString(err_); }
  int paneState() const;
  int foot() const;
  bool canPost() const;
  bool canLike() const;
  QString countText();
  double nowMs() const { return now_; }

 Q_SIGNALS:
  void revChanged();
  void draftChanged();

 private:
  void bump();
  // The model follows the list: rows appended or put first, or reset.
  void reset();

  App& app_;
  std::string track_, id_;
  Library* lib_ = nullptr;
  commentList c_;
  bool loading_ = false, posting_ = false;
  std::string err_;
  QString draft_;
  int rev_ = 0;
  int tabCount_ = 0;
  int lastPane_ = -1;
  double now_ = 0;
};

}  // namespace vozo::app

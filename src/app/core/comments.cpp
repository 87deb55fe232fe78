/*
 * Keeps one track's comments as a Qt list model and talks to the track's source about them.
 * commentsFor empties the state for a new track and starts the first page; loading, posting and
 * liking each copy the track key, call the source on a worker and post the answer back, where it
 * is dropped if the key no longer matches. The guards against double requests, the key and the
 * list are touched only outside the worker part. State changes end in bump(), the one signal that
 * most properties share, so it has to come after the fields are set.
 */
#include "app/core/comments.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "i18n/i18n.h"
#include "music/source.h"

namespace vozo::app {

void commentList::merge(const music::CommentPage& page) {
  std::unordered_set<std::string> held;
  held.reserve(list.size() * 2);
  for (const music::Comment& c : list) held.insert(c.ID);
  size_t added = 0;
  for (const music::Comment& c : page.Comments) {
    if (held.count(c.ID)) continue;
    list.push_back(c);
    ++added;
  }
  // Example: with 20 held, a page of 20 repeats adds 0, so `more` turns false even if the page
  // claims more.
  more = page.More && added > 0;
  // The total is never below the rows held: a page that reports 0 while 20 are held gives 20.
  total = std::max<int64_t>(page.Total, static_cast<int64_t>(list.size()));
  loaded = true;
}

music::Comment* commentList::find(const std::string& id) {
  for (music::Comment& c : list) {
    if (c.ID == id) return &c;
  }
  return nullptr;
}

void commentList::setLiked(const std::string& id, bool on) {
  music::Comment* c = find(id);
  // Setting the state a comment already has must not move its count a second time.
  if (!c || c->Liked == on) return;
  c->Liked = on;
  c->Likes = on ? c->Likes + 1 : std::max<int64_t>(c->Likes - 1, 0);
}

// The pointers lead into `list`, so they hold only until the list next grows, shrinks or is reset.
std::vector<const music::Comment*> commentList::topComments() const {
  std::vector<const music::Comment*> out;
  for (const music::Comment& c : list) {
    if (c.Likes > 0) out.push_back(&c);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->Likes > b->Likes; });
  if (out.size() > 10) out.resize(10);
  return out;
}

CommentState::CommentState(App& app) : app_(app) {}

CommentState* CommentState::of(App& app) {
  // The App's child list is the only record of the instance, which is why it is looked up by type
  // and made only when none is found.
  if (auto* found = app.findChild<CommentState*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  auto* made = new CommentState(app);
  made->setParent(&app);
  return made;
}

CommentState* CommentState::create(QQmlEngine*, QJSEngine*) {
  App* a = App::instance();
  if (!a) return nullptr;
  CommentState* v = of(*a);
  // Without this the QML engine would own the singleton and delete it, although it is the App's
  // child.
  QQmlEngine::setObjectOwnership(v, QQmlEngine::CppOwnership);
  return v;
}

int CommentState::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(c_.list.size());
}

QVariant CommentState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const music::Comment& c = c_.list[static_cast<size_t>(index.row())];
  switch (role) {
    case IdRole: return QString::fromStdString(c.ID);
    case AuthorRole: return QString::fromStdString(c.Author);
    case AvatarRole: return QString::fromStdString(c.AvatarURL);
    case TextRole: return QString::fromStdString(c.Text);
    // QML's numbers are doubles, which hold whole numbers exactly up to 2^53.
    case TimeRole: return static_cast<double>(c.Time);
    case LikesRole: return static_cast<double>(c.Likes);
    case LikedRole: return c.Liked;
    default: return {};
  }
}

QHash<int, QByteArray> CommentState::roleNames() const {
  return {{IdRole, "commentId"}, {AuthorRole, "author"}, {AvatarRole, "avatarUrl"}, {TextRole, "text"},
          {TimeRole, "time"},    {LikesRole, "likes"},   {LikedRole, "liked"}};
}

void CommentState::bump() {
  const int pane = paneState();
  // The list's "now" is taken when the list state is built.
  if (pane == 3 && lastPane_ != 3) {
    // Taken only on the step into state 3, so further pages, likes and posts leave the ages shown
    // as they are. commentsFor empties the list and bumps, so a new track gets a fresh time.
    now_ = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  }
  lastPane_ = pane;
  ++rev_;
  Q_EMIT revChanged();
}

void CommentState::setDraft(const QString& d) {
  if (draft_ == d) return;
  draft_ = d;
  Q_EMIT draftChanged();
}

void CommentState::commentsFor(const music::Track& t) {
  // The NUL keeps the two parts apart: "a" with "bc" and "ab" with "c" would otherwise give the
  // same key.
  std::string key = t.Source + '\0' + t.ID;
  if (key == track_) return;
  setDraft({});
  // A track of no source belongs to the current library; one of a source
  // not enabled has no library to ask.
  Library* lib = t.Source.empty() ? app_.sources()->current() : app_.sources()->libOf(t.Source);
  beginResetModel();
  track_ = std::move(key);
  lib_ = lib;
  id_ = t.ID;
  c_ = {};
  // A load for the former track may still be running; clearing the flag lets the new track load at
  // once, and the old answer fails the key check.
  loading_ = false;
  err_.clear();
  posting_ = false;
  endResetModel();
  bump();
  if (lib_ && lib_->can("comments")) loadComments();
}

void CommentState::loadComments() {
  if (loading_ || !lib_) return;
  const std::string key = track_, id = id_;
  // The number of rows held is the offset of the next page: 20 held asks from 20.
  const int64_t offset = static_cast<int64_t>(c_.list.size());
  loading_ = true;
  err_.clear();
  bump();
  // The worker gets its own share of the source and copies of the ids, so it reads no member that
  // the UI thread may change meanwhile.
  std::shared_ptr<music::Source> src = lib_->src;
  app_.runWorker([this, key, id, offset, src] {
    Result<music::CommentPage> got = src->Comments(id, offset);
    app_.post([this, key, got = std::move(got)] {
      // Leaves before touching loading_, which by now belongs to the new track's request.
      if (track_ != key) return;
      loading_ = false;
      if (!got) {
        err_ = app_.sources()->problem(lib_, got.error(), i18n::T("Couldn't load the comments"));
        bump();
        return;
      }
      const int before = rowCount();
      c_.merge(*got);
      const int after = rowCount();
      if (after > before) {
        // Rows past the old end; the model's views keep what they drew.
        std::vector<music::Comment> added(c_.list.begin() + before, c_.list.end());
        // merge has already appended, but a model must announce rows before they appear. So the
        // new ones are taken off, announced and put back: 20 held and 15 new announces rows 20 to
        // 34.
        c_.list.resize(static_cast<size_t>(before));
        beginInsertRows({}, before, after - 1);
        c_.list.insert(c_.list.end(), added.begin(), added.end());
        endInsertRows();
      }
      bump();
    });
  });
}

void CommentState::postComment() {
  const std::string text = draft_.trimmed().toStdString();
  if (text.empty() || posting_ || !lib_) return;
  if (lib_->withoutAccount()) {
    app_.sources()->promptSignIn(lib_);
    return;
  }
  posting_ = true;
  bump();
  const std::string key = track_, id = id_;
  std::shared_ptr<music::Source> src = lib_->src;
  app_.runWorker([this, key, id, text, src] {
    Result<music::Comment> got = src->PostComment(id, text);
    app_.post([this, key, got = std::move(got)] {
      if (track_ != key) return;
      posting_ = false;
      if (!got) {
        // The draft is left in place on failure, so the user can send it again.
        bump();
        app_.sources()->actionFailed(lib_, got.error(), i18n::T("Couldn't post your comment. Try again later."));
        return;
      }
      setDraft({});
      // A comment without an id is how a plug-in says it returned none.
      if (!got->ID.empty()) {
        beginInsertRows({}, 0, 0);
        c_.list.insert(c_.list.begin(), *got);
        endInsertRows();
        ++c_.total;
        // A post can succeed before any page has arrived; this makes commentCount use the total
        // instead of the remembered number.
        c_.loaded = true;
      }
      bump();
    });
  });
}

void CommentState::toggleCommentLike(const QString& qid) {
  if (!lib_ || !canLike()) return;
  if (lib_->withoutAccount()) {
    app_.sources()->promptSignIn(lib_);
    return;
  }
  const std::string cid = qid.toStdString();
  const music::Comment* held = c_.find(cid);
  // An id that is not held is sent as a like; setLiked then changes nothing here.
  const bool on = held ? !held->Liked : true;
  c_.setLiked(cid, on);
  // dataChanged needs a row number, so the first row with the id is sought, the same one find()
  // picks.
  for (size_t i = 0; i < c_.list.size(); ++i) {
    if (c_.list[i].ID == cid) {
      const QModelIndex at = index(static_cast<int>(i));
      Q_EMIT dataChanged(at, at, {LikesRole, LikedRole});
      break;
    }
  }
  bump();
  const std::string key = track_, id = id_;
  std::shared_ptr<music::Source> src = lib_->src;
  app_.runWorker([this, key, id, cid, on, src] {
    Error err = src->LikeComment(id, cid, on);
    app_.post([this, key, cid, on, err] {
      if (!err || track_ != key) return;
      const music::Comment* c = c_.find(cid);
      // Undone only if the comment still shows what this request set; if the user has turned it
      // over again since, the later choice stands.
      if (c && c->Liked == on) {
        c_.setLiked(cid, !on);
        for (size_t i = 0; i < c_.list.size(); ++i) {
          if (c_.list[i].ID == cid) {
            const QModelIndex at = index(static_cast<int>(i));
            Q_EMIT dataChanged(at, at, {LikesRole, LikedRole});
            break;
          }
        }
      }
      bump();
      app_.sources()->actionFailed(lib_, err, i18n::T("That didn't work. Try again later."));
    });
  });
}

int CommentState::commentCount() {
  // Until a page is loaded or fails, the last number is repeated: a tab at 120 stays at 120
  // through the next track's first load, then takes its total, or 0 on failure.
  const int n = c_.loaded ? static_cast<int>(c_.total) : !err_.empty() ? 0 : tabCount_;
  tabCount_ = n;
  return n;
}

QString CommentState::countText() {
  const int n = commentCount();
  if (n <= 0) return {};
  return QStringLiteral(" ") + QString::fromStdString(i18n::Count(n));
}

QString CommentState::ago(double timeMs) const {
  using namespace std::chrono;
  const system_clock::time_point t{milliseconds(static_cast<int64_t>(timeMs))};
  // Measured from the stored now_, not the clock, so all rows count from the same moment.
  const system_clock::time_point now{milliseconds(static_cast<int64_t>(now_))};
  return QString::fromStdString(i18n::Ago(t, now));
}

QString CommentState::likeCount(double n) const { return QString::fromStdString(i18n::Count(static_cast<int64_t>(n))); }

int CommentState::paneState() const {
  // Held rows come first, so a failed later page keeps the list on screen and foot() shows the
  // failure.
  if (!c_.list.empty()) return 3;
  if (loading_ || (!c_.loaded && err_.empty())) return 0;
  if (!err_.empty()) return 1;
  return 2;
}

int CommentState::foot() const {
  if (loading_) return 0;
  // A failed later page leaves `more` set: the chip must still show.
  if (!err_.empty()) return 1;
  if (c_.more) return 0;
  return 2;
}

bool CommentState::canPost() const { return lib_ && lib_->can("postComment"); }
bool CommentState::canLike() const { return lib_ && lib_->can("likeComment"); }

}  // namespace vozo::app

#include "moc_comments.cpp"

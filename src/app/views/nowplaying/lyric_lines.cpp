/*
 * Holds timed lines as a flat list model and turns each replacement into the smallest row change.
 * Lines come either from the player, through readPlayer() on each lyrics signal, or from an owner
 * that calls setLines() itself; both end in setLines(), which alone changes the rows and sends the
 * signals. The index-taking methods check their range, so a view may pass -1 or one past the end.
 */
#include "app/views/nowplaying/lyric_lines.h"

#include "app/core/app.h"
#include "player/player.h"
#include "app/views/nowplaying/quiet.h"

namespace vozo::app {

LyricLines::LyricLines(QObject* parent, bool player) : QAbstractListModel(parent) {
  App* app = App::instance();
  if (!app) return;
  if (const auto& t = app->ps()->track()) key_ = trackKey(*t);
  if (!player) return;
  connect(app->ps(), &PlayerState::lyricsChanged, this, &LyricLines::readPlayer);
  readPlayer();
}

void LyricLines::readPlayer() {
  App* app = App::instance();
  if (!app || !app->pl()) return;
  const auto [lines, loaded] = app->pl()->Lyrics();
  setLines(lines, loaded);
}

void LyricLines::setLines(std::vector<lyrics::Line> lines, bool loaded) {
  // An equal list sends no signal at all, so a revision that brings nothing new costs the views no
  // rebuild or repaint.
  if (lines == lines_ && loaded == loaded_) return;
  const int before = count();
  const int after = static_cast<int>(lines.size());
  // Read before lines_ and loaded_ change, as state() is computed from both.
  const int wasState = state();
  // Rows are added or cut at the end and the ones kept are then reported as changed. Going from 3
  // lines to 5 inserts rows 3 and 4 and marks 0 to 2 as changed; going from 5 to 3 removes rows 3
  // and 4 and marks the same three.
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    lines_ = std::move(lines);
    endInsertRows();
  } else if (after < before) {
    beginRemoveRows({}, after, before - 1);
    lines_ = std::move(lines);
    endRemoveRows();
  } else {
    lines_ = std::move(lines);
  }
  if (after > 0 && before > 0) Q_EMIT dataChanged(index(0), index(std::min(before, after) - 1));
  loaded_ = loaded;
  lang_ = QString::fromStdString(lyrics::Lang(lines_));
  if (after != before) Q_EMIT countChanged();
  if (state() != wasState) Q_EMIT stateChanged();
  Q_EMIT changed();
}

void LyricLines::seekTo(int i) const {
  App* app = App::instance();
  if (!app || !app->pl() || i < 0 || i >= count()) return;
  app->pl()->Seek(lines_[static_cast<size_t>(i)].At);
}

QStringList LyricLines::texts() const {
  QStringList out;
  out.reserve(count());
  for (const lyrics::Line& l : lines_) out << QString::fromStdString(l.Text);
  return out;
}

QString LyricLines::textAt(int i) const {
  return i < 0 || i >= count() ? QString() : QString::fromStdString(lines_[static_cast<size_t>(i)].Text);
}

QString LyricLines::translationAt(int i) const {
  return i < 0 || i >= count() ? QString() : QString::fromStdString(lines_[static_cast<size_t>(i)].Translation);
}

// A valid parent is a row, and rows of a flat list have no children.
int LyricLines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LyricLines::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const lyrics::Line& l = lines_[static_cast<size_t>(index.row())];
  switch (role) {
    case TextRole: return QString::fromStdString(l.Text);
    case TranslationRole: return QString::fromStdString(l.Translation);
    case WordsRole: return !l.Words.empty();
    default: return {};
  }
}

QHash<int, QByteArray> LyricLines::roleNames() const {
  return {{TextRole, "text"}, {TranslationRole, "translation"}, {WordsRole, "words"}};
}

}  // namespace vozo::app

#include "moc_lyric_lines.cpp"

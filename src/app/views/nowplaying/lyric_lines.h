// The timed lines a view shows, as a list model: by default the player's
// lyrics of the loaded track, re-read whenever the mirror's lyrics revision
// moves. Rows are inserted and removed only when the number of lines
// changes, so the rows a view keeps are not rebuilt. UI thread.
//
//   LyricLines { id: lines }           // count, loaded, state, lang, key
//   Repeater { model: lines; ... }     // roles: text, translation, words
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <string>
#include <vector>

#include "lyrics/lyrics.h"

namespace vozo::app {

class LyricLines : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // The lyrics' fetch has finished.
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // 2 with lines, 1 loaded without lines, 0 while loading.
  Q_PROPERTY(int state READ state NOTIFY stateChanged)
  // "ja" when any line holds kana, else empty.
  Q_PROPERTY(QString lang READ lang NOTIFY changed)
  // Every line's text, for views that show a line or two without a list.
  Q_PROPERTY(QStringList texts READ texts NOTIFY changed)
  // The loaded track: source, NUL, id; fixed when made.
  Q_PROPERTY(QString key READ key CONSTANT)

 public:
  enum Role { TextRole = Qt::UserRole + 1, TranslationRole, WordsRole };

  // Follows the player's lyrics when an application record exists, unless
  // `player` is false (the captions set their own lines); the key is the
  // loaded track's either way.
  explicit LyricLines(QObject* parent = nullptr, bool player = true);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(lines_.size()); }
  bool loaded() const { return loaded_; }
  int state() const { return !lines_.empty() ? 2 : loaded_ ? 1 : 0; }
  QString lang() const { return lang_; }
  QStringList texts() const;
  QString key() const { return QString::fromStdString(key_); }
  std::span<const lyrics::Line> lines() const { return lines_; }

  // Replaces the lines; the player's lines once more on its next revision.
  void setLines(std::vector<lyrics::Line> lines, bool loaded);
  // Line i's text and translation; empty out of range (the wall's card
  // shows the current and the next line).
  Q_INVOKABLE QString textAt(int i) const;
  Q_INVOKABLE QString translationAt(int i) const;
  // Seeks the player to the start of line i.
  Q_INVOKABLE void seekTo(int i) const;

 Q_SIGNALS:
  void countChanged();
  void changed();
  void stateChanged();

 private:
  void readPlayer();

  std::vector<lyrics::Line> lines_;
  bool loaded_ = false;
  QString lang_;
  std::string key_;
};

}  // namespace vozo::app

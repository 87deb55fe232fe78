// Edits of the user's playlists: saving another's, creating, renaming and
// deleting an own one, adding, removing and moving songs, with the name
// dialog's and the delete dialog's state. Lists change first and go back
// when the source refuses; every edit outdates the own-playlists loads
// running when it starts or ends, and loads them again once its own answer
// is in. Owned by the App, reached from QML as `App.playlistEdits`.
//
// Threads: UI thread only; source calls run on worker tasks and come back
// through the App's post.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "music/music.h"

namespace vozo::app {

class App;
class Library;

// The own playlist of that id that is not fixed, or none.
const music::Playlist* editablePlaylist(const Library& lib, const std::string& id);

// One item of a playlist's menu: its label and what it does ("unsave",
// "rename", "delete"); an item with no label is a separator.
struct playlistAction {
  std::string text;
  std::string act;
  friend bool operator==(const playlistAction&, const playlistAction&) = default;
};
// The own playlist's menu, as the source offers: "Rename…", then
// "Delete Playlist…" after a separator when both are offered; none for a
// fixed playlist.
std::vector<playlistAction> playlistMenu(const Library& lib, const music::Playlist& p);

class PlaylistEdits : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The name dialog: shown, its field's text, its title, its submit label,
  // and whether the trimmed name lets it submit.
  Q_PROPERTY(bool namingOpen READ namingOpen WRITE setNamingOpen NOTIFY namingChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString namingTitle READ namingTitle NOTIFY namingChanged)
  Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY namingChanged)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY nameChanged)
  // The delete dialog: shown, and its question naming the playlist.
  Q_PROPERTY(bool deletingOpen READ deletingOpen WRITE setDeletingOpen NOTIFY deletingChanged)
  Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY deletingChanged)

 public:
  explicit PlaylistEdits(App& app);

  // Saves or unsaves another's playlist in lib; one request per playlist
  // at a time. Signed out: the sign-in prompt.
  void toggleSaved(Library* lib, const music::Playlist& p);
  // Puts p into lib's saved list at `at` (or takes it out) and marks its
  // cached page; returns its former index there, or -1.
  int setSaved(Library* lib, bool on, size_t at, const music::Playlist& p);
  // Opens the name dialog to create a playlist in the current library,
  // remembering a song to add to it.
  void newPlaylist(std::optional<music::Track> add);
  Q_INVOKABLE void newEmptyPlaylist() { newPlaylist(std::nullopt); }
  void startRename(const music::Playlist& p);
  // Carries out the name dialog: creates, or renames.
  Q_INVOKABLE void submitName();
  void setPlaylistName(Library* lib, const std::string& id, const std::string& name);
  void confirmDelete(const music::Playlist& p);
  // Carries out the delete dialog.
  Q_INVOKABLE void deleteChosen();
  void addTo(Library* lib, const std::string& playlistId, const music::Track& t);
  // Forgets and reloads what a successful add made stale.
  void playlistChanged(Library* lib, const std::string& playlistId);
  // Takes every entry of the song out of the cached page.
  void removeFrom(Library* lib, const std::string& playlistId, const music::Track& t);
  // Moves the song's first entry one place (step -1 or +1).
  void moveTrack(Library* lib, const std::string& playlistId, const music::Track& t, int step);

  bool namingOpen() const { return namingOpen_; }
  void setNamingOpen(bool on);
  QString name() const { return name_; }
  void setName(const QString& name);
  QString namingTitle() const;
  QString submitLabel() const;
  bool canSubmit() const { return !name_.trimmed().isEmpty(); }
  bool deletingOpen() const { return deletingOpen_; }
  void setDeletingOpen(bool on);
  QString deleteQuestion() const;
  // The playlist the name dialog renames (empty while creating), the song
  // a create adds, whether a create is on its way.
  const std::string& renaming() const { return rename_; }
  const std::optional<music::Track>& adding() const { return add_; }
  bool busy() const { return busy_; }
  const std::string& deletingId() const { return deleteId_; }

 Q_SIGNALS:
  void namingChanged();
  void nameChanged();
  void deletingChanged();

 private:
  // Drops the own-playlists loads running now; whether one was dropped.
  bool outdateLoads(Library* lib);
  // An edit's answer is in: loads started meanwhile are dropped too, and
  // the lists load again when any was.
  void settle(Library* lib, bool dropped);

  App& app_;
  bool namingOpen_ = false;
  QString name_;
  std::string rename_;
  std::optional<music::Track> add_;
  bool busy_ = false;
  // Counts the openings of the name dialog: a create's answer closes the
  // dialog only when it was not opened again since.
  int namingSeq_ = 0;
  bool deletingOpen_ = false;
  std::string deleteId_, deleteName_;
};

}  // namespace vozo::app

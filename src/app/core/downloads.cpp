/*
 * Names, checks and saves songs, and sets up the player's song cache. A download runs on one
 * worker task from start to end: it finds the song, asks for a path, then writes the file, posting
 * toasts and failures back to the UI thread. The save dialog lives on the main thread while the
 * worker blocks on a future for its answer, so asking from the main thread would leave nobody to
 * answer.
 */
#include "app/core/downloads.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <array>
#include <future>
#include <vector>

#include "app/kit/dialog_reply.h"
#include "app/core/app.h"
#include "app/core/library.h"
#include "app/core/sources.h"
#include "app/core/save_dialog.h"
#include "app/core/window_dialog.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "music/ascii.h"
#include "music/utf8.h"
#include "player/player.h"
#include "player/song_cache.h"

namespace vozo::app {

namespace fs = std::filesystem;

namespace {

// With the dot and the longest ending, "audio", a name reaches 206 bytes, within the 255 that
// common Linux file systems allow.
constexpr size_t kNameBytes = 200;

// Types the saved file may carry. Anything else could hold a path of its
// own ("../x", "mp3/evil") and put the file outside the chosen name.
constexpr std::array<std::string_view, 9> audioExtensions{"mp3", "flac", "m4a", "mp4", "aac",
                                                           "ogg", "oga", "opus", "wav"};

bool forbidden(char32_t c) {
  // Control characters: those below space, DEL and the range up to 0x9f.
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  // The slash would split the name into folders, so "AC/DC" becomes "AC_DC"; the others are
  // refused by Windows file systems.
  return std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

Result<fs::path> saveDialog(App& app, const std::string& name) {
  std::promise<Result<fs::path>> promise;
  std::future<Result<fs::path>> answer = promise.get_future();
  bool opened = false;
  Error failed = Error::New("app: save dialog: no main window");
  // The function works on this frame's locals by reference and `opened` is read straight after, so
  // it must have finished when runOnMain returns.
  app.runOnMain([&] {
    Result<QObject*> made =
        makeWindowDialog(app, "save dialog", saveDialogFile, i18n::T("Download"), i18n::T("Download"));
    if (!made) {
      failed = made.error();
      return;
    }
    QObject* dialog = *made;
    const fs::path downloads = app.folders().downloads;
    const fs::path proposed = downloads.empty() ? fs::path(name) : downloads / name;
    if (!downloads.empty()) {
      dialog->setProperty("currentFolder", QUrl::fromLocalFile(QString::fromStdString(downloads.string())));
    }
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(QString::fromStdString(proposed.string())));
    auto* said = dialog->property("reply").value<kit::DialogReply*>();
    if (!said) {
      delete dialog;
      failed = Error::New("app: save dialog: it gives no answer");
      return;
    }
    // The promise moves to the reply here, so every early return above still leaves it in this
    // frame.
    auto* reply = new dialogAnswer(dialog, std::move(promise));
    QObject::connect(said, &kit::DialogReply::answered, reply, &dialogAnswer::answered);
    QMetaObject::invokeMethod(dialog, "open");
    opened = true;
  });
  // With no dialog open nothing would ever fulfil the promise, and get() would wait forever.
  if (!opened) return failed;
  return answer.get();
}

}  // namespace

std::function<Result<fs::path>(App&, const std::string&)> askSavePath = saveDialog;

std::string songFileName(const music::Track& track, std::string_view type) {
  std::string text = track.Name;
  if (const std::string artists = track.ArtistNames(); !artists.empty()) text = artists + " - " + track.Name;

  std::string name;
  std::vector<size_t> starts;  // where each character of `name` begins
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::Next(text, pos);
    starts.push_back(name.size());
    if (forbidden(c)) name += '_';
    else utf8::Append(name, c);
  }
  while (name.size() > kNameBytes) {
    // Cuts at the start of the last character, so no UTF-8 sequence is split: 199 bytes plus a
    // 3-byte character is 202 and goes back to 199.
    name.resize(starts.back());
    starts.pop_back();
  }
  // Trimmed after the cut, which may itself leave a space or dot at the end. "...Intro." becomes
  // "Intro", and a name of dots alone becomes empty and gets the fallback below.
  const size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(". ") - first + 1);
  if (name.empty()) name = i18n::T("Song");

  // Lowered before the lookup, so "MP3" is known and saved as "mp3".
  const std::string lower = asciiLower(type);
  const bool known = std::find(audioExtensions.begin(), audioExtensions.end(), lower) != audioExtensions.end();
  return name + "." + (known ? lower : std::string("audio"));
}

std::shared_ptr<player::Cache> newSongCache(const fs::path& cacheDir, int64_t limitMB) {
  if (cacheDir.empty()) return nullptr;
  // Shifting by 20 turns mebibytes into bytes: 512 gives 536870912.
  return std::make_shared<player::Cache>(cacheDir / "songs", limitMB << 20);
}

std::string cacheUsageText(int64_t bytes) {
  constexpr int64_t kMiB = 1 << 20, kGiB = int64_t(1) << 30;
  if (bytes < 0) return i18n::T("Measuring the space used…");
  // Whole division, so anything under one mebibyte reads as 0 MB; from 1 GiB on, one decimal is
  // shown, as 1.5 for 1610612736 bytes.
  if (bytes < kGiB) return i18n::Tf("%d MB used", bytes / kMiB);
  return i18n::Tf("%.1f GB used", static_cast<double>(bytes) / static_cast<double>(kGiB));
}

namespace {

}  // namespace

bool canDownload(const App& app, const music::Track& t) {
  Library* lib = app.sources()->trackLib(t);
  if (!lib || lib->id == "local" || !lib->can("stream")) return false;
  // Sources that play on another device give nothing to save.
  return lib->src->Info().Playback == "stream" && !t.Unavailable;
}

void download(App& app, const music::Track& track) {
  Library* lib = app.sources()->trackLib(track);
  std::shared_ptr<music::Source> src = lib ? lib->src : nullptr;
  // Quality and player are read now, on the UI thread, so a settings change during the download
  // does not affect it.
  app.runWorker([&app, t = track, lib, src, quality = app.settings().quality, pl = app.pl()] {
    const std::string failed = i18n::T("Couldn't download this song");
    // A missing player becomes an ordinary error and is reported like a song that was not found.
    Result<player::Song> song = pl ? pl->FindSong(src, quality, t) : Result<player::Song>(Error::New("no player"));
    if (!song) {
      app.post([&app, lib, err = song.error(), failed] { app.sources()->actionFailed(lib, err, failed); });
      return;
    }
    Result<fs::path> path = askSavePath(app, songFileName(t, song->Type));
    // Cancelling and a failed dialog both end quietly, but the song already found has to be
    // closed.
    if (!path || path->empty()) {
      song->Close();
      return;
    }
    app.post([&app] { app.shell()->setToast(i18n::T("Downloading…")); });
    if (Error err = song->SaveTo(*path)) {
      app.post([&app, lib, err, failed] { app.sources()->actionFailed(lib, err, failed); });
      return;
    }
    app.post([&app, name = t.Name] { app.shell()->setToast(i18n::Tf("Downloaded %s", name)); });
  });
}


}  // namespace vozo::app

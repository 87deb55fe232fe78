// The answer of the save dialog, handed from the UI thread to the worker
// task that waits for it. Private to the downloads.
#pragma once

#include <QObject>
#include <QUrl>

#include <filesystem>
#include <future>

#include "music/result.h"

namespace vozo::app {

// Answers the save dialog's question once: the chosen path, or an empty
// one when the user cancelled or the dialog went away unanswered.
class dialogAnswer : public QObject {
  Q_OBJECT
 public:
  dialogAnswer(QObject* dialog, std::promise<Result<std::filesystem::path>> p)
      : QObject(dialog), dialog_(dialog), p_(std::move(p)) {}
  ~dialogAnswer() override { give(std::filesystem::path()); }

  // The dialog's answer: a file chosen, or an empty URL when cancelled.
  void answered(const QUrl& url) {
    give(url.isLocalFile() ? std::filesystem::path(url.toLocalFile().toStdString()) : std::filesystem::path());
    dialog_->deleteLater();
  }

 private:
  void give(Result<std::filesystem::path> r) {
    if (given_) return;
    given_ = true;
    p_.set_value(std::move(r));
  }
  QObject* dialog_;
  std::promise<Result<std::filesystem::path>> p_;
  bool given_ = false;
};

}  // namespace vozo::app

// The answer of the folder chooser, handed from the UI thread to the worker
// task that waits for it. Private to the folder chooser.
#pragma once

#include <QObject>
#include <QUrl>

#include <future>
#include <string>
#include <vector>

namespace vozo::app {

// Answers once: the chosen folders, or none when the user cancelled or the
// chooser went away unanswered.
class folderAnswer : public QObject {
  Q_OBJECT
 public:
  folderAnswer(QObject* dialog, std::promise<std::vector<std::string>> p)
      : QObject(dialog), dialog_(dialog), p_(std::move(p)) {}
  ~folderAnswer() override { give({}); }

 public Q_SLOTS:
  void accepted() {
    const QUrl url = dialog_->property("selectedFolder").toUrl();
    std::vector<std::string> folders;
    if (url.isLocalFile()) folders.push_back(url.toLocalFile().toStdString());
    give(std::move(folders));
    dialog_->deleteLater();
  }
  void rejected() {
    give({});
    dialog_->deleteLater();
  }

 private:
  void give(std::vector<std::string> folders) {
    if (given_) return;
    given_ = true;
    p_.set_value(std::move(folders));
  }
  QObject* dialog_;
  std::promise<std::vector<std::string>> p_;
  bool given_ = false;
};

}  // namespace vozo::app

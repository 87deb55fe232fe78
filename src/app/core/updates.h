// The program's updates: the updater installed for the run, if any, and the
// check it offers. Owned by the App, reached from QML as `App.updates`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>

#include "music/result.h"

namespace vozo::app {

class updater;

class Updates : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // Whether an updater is installed; "Check for Updates…" shows only then.
  Q_PROPERTY(bool available READ available NOTIFY availableChanged)

 public:
  // Registers the updater for a language ("en" or "zh-Hans"); none when
  // this platform has none.
  using registerFn = std::function<Result<std::shared_ptr<updater>>(const std::string& language)>;

  explicit Updates(QObject* parent);
  ~Updates() override;

  // Installs the updater once, with the texts of the language; a failed
  // registration leaves the program without updates.
  void use(const std::string& language);
  bool available() const { return updater_ != nullptr; }
  // Asks the updater to check now; nothing without one.
  Q_INVOKABLE void check();

  // How the updater is registered; replaceable for tests.
  void setRegisterUpdater(registerFn f) { registerUpdater_ = std::move(f); }

 Q_SIGNALS:
  void availableChanged();
  // The installed updater's state moved (it found, fetched or failed).
  void changed();

 private:
  registerFn registerUpdater_;
  std::shared_ptr<updater> updater_;
};

}  // namespace vozo::app

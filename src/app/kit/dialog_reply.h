// What a dialog of the kit answered, heard in C++ by a typed signal: the
// dialog's QML hands its answer here, so C++ needs no dialog type of its own.
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vozo::app::kit {

class DialogReply : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit DialogReply(QObject* parent = nullptr) : QObject(parent) {}
  // The chosen file, or an empty URL when the user cancelled.
  Q_INVOKABLE void give(const QUrl& file) { Q_EMIT answered(file); }

 Q_SIGNALS:
  void answered(const QUrl& file);
};

}  // namespace vozo::app::kit

// What the rest of the window asks of the plug-ins page: the plug-in it
// points out and the plug-in whose detail should open (a plug-in's setup). The plug-in
// management views fill these in. Owned by the App, reached from QML as
// `App.pluginPage`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

namespace vozo::app {

class Library;

class PluginPage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The id of the plug-in the page points out; empty for none.
  Q_PROPERTY(QString marked READ marked NOTIFY markedChanged)

 public:
  explicit PluginPage(QObject* parent) : QObject(parent) {}

  QString marked() const { return QString::fromStdString(marked_); }
  void setMarked(std::string id);
  // Asks for lib's detail (its setup) to open.
  void openDetail(Library* lib) { Q_EMIT detailAsked(lib); }

 Q_SIGNALS:
  void markedChanged();
  void detailAsked(vozo::app::Library* lib);

 private:
  std::string marked_;
};

}  // namespace vozo::app

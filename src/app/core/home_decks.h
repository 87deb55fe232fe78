// What the home feed's decks keep beyond one build of the feed: the radio
// hero's index (any integer; its front station is the non-negative
// remainder), and the link deck that would take Escape while one of its
// cards is open. Owned by the App as its child, reached through
// HomeDecks::of and from QML as the singleton `HomeDecks`. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

class HomeDecks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int homeRadioAt READ homeRadioAt WRITE setHomeRadioAt NOTIFY homeRadioAtChanged)
  // A deck offers to take Escape: the root's Escape key is live on the home
  // page only then.
  Q_PROPERTY(bool escapeOffered READ escapeOffered NOTIFY escapeOfferedChanged)

 public:
  static HomeDecks* of(App& app);
  static HomeDecks* create(QQmlEngine*, QJSEngine*);

  int homeRadioAt() const { return homeRadioAt_; }
  void setHomeRadioAt(int at);

  // A deck with an open card offers to take Escape: the root's Escape asks
  // it first, while no overlay is open, by calling its takeEscape(). A deck
  // withdraws its offer when it closes or goes.
  Q_INVOKABLE void offerEscape(QObject* deck);
  Q_INVOKABLE void withdrawEscape(QObject* deck);
  // Escape went to the deck: true when one took it.
  bool takeEscape();
  bool escapeOffered() const { return taker_ != nullptr; }

 Q_SIGNALS:
  void homeRadioAtChanged();
  void escapeOfferedChanged();

 private:
  HomeDecks() = default;
  void setTaker(QObject* deck);

  int homeRadioAt_ = 0;
  QPointer<QObject> taker_;
  QMetaObject::Connection takerGone_;
};

}  // namespace vozo::app

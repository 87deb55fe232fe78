// The stage style pill's state: the current style's label, the menu's
// check marks, and the choices, which store the setting, save and tell the
// views. The stage follows the settings through `App::settingsChanged`.
// UI thread.
//
//   StageStyleMenu { id: styles }   // styles.label, styles.items, styles.choose(key)
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

class StageStyleMenu : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The stored style key: "" for Flow, "partita" for Steps, "tilt".
  Q_PROPERTY(QString key READ key NOTIFY changed)
  // The current style's translated label; Flow for a key of no style.
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(bool sparks READ sparks NOTIFY changed)
  // The menu's style rows, in order: {key, label, checked}.
  Q_PROPERTY(QVariantList items READ items NOTIFY changed)

 public:
  explicit StageStyleMenu(QObject* parent = nullptr);

  QString key() const;
  QString label() const;
  bool sparks() const;
  QVariantList items() const;

  // A style's translated label, re-read with the language.
  Q_INVOKABLE QString labelOf(const QString& key) const;
  // Stores the style unless it is already the one set.
  Q_INVOKABLE void choose(const QString& key);
  Q_INVOKABLE void toggleSparks();

 Q_SIGNALS:
  void changed();
};

}  // namespace vozo::app

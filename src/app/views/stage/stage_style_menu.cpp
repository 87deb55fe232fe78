/*
 * Reads and changes the stage style and the sparks switch in the App's settings, and turns style
 * keys into translated labels. It holds no copy: each getter asks App again, and App's
 * settingsChanged is passed on as this object's own signal. Without an App the getters fall back
 * to an empty key or false, and the setters do nothing.
 */
#include "app/views/stage/stage_style_menu.h"

#include <QVariantMap>

#include "app/core/app.h"
#include "i18n/i18n.h"

namespace vozo::app {

namespace {

struct styleRow {
  const char* key;
  const char* label;
};
// The first row is also labelOf's fallback, so Flow has to stay first.
constexpr styleRow kStyles[] = {{"", "Flow"}, {"partita", "Steps"}, {"tilt", "Tilt"}};

QString translated(const char* s) { return QString::fromStdString(i18n::T(s)); }

}  // namespace

StageStyleMenu::StageStyleMenu(QObject* parent) : QObject(parent) {
  if (App* app = App::instance()) connect(app, &App::settingsChanged, this, &StageStyleMenu::changed);
}

QString StageStyleMenu::key() const {
  const App* app = App::instance();
  return app ? QString::fromStdString(app->settings().stageStyle) : QString();
}

QString StageStyleMenu::label() const { return labelOf(key()); }

QString StageStyleMenu::labelOf(const QString& key) const {
  for (const styleRow& s : kStyles)
    if (key == s.key) return translated(s.label);
  return translated(kStyles[0].label);
}

bool StageStyleMenu::sparks() const {
  const App* app = App::instance();
  return app && app->settings().stageSparks;
}

// A stored key of no style leaves every row unchecked, although label() then shows Flow.
QVariantList StageStyleMenu::items() const {
  const QString k = key();
  QVariantList out;
  for (const styleRow& s : kStyles)
    out.push_back(QVariantMap{{"key", QString(s.key)}, {"label", translated(s.label)}, {"checked", k == s.key}});
  return out;
}

void StageStyleMenu::choose(const QString& key) {
  App* app = App::instance();
  if (!app || key == this->key()) return;
  app->editSettings().stageStyle = key.toStdString();
  app->changed();
}

void StageStyleMenu::toggleSparks() {
  App* app = App::instance();
  if (!app) return;
  app->editSettings().stageSparks = !app->settings().stageSparks;
  app->changed();
}

}  // namespace vozo::app

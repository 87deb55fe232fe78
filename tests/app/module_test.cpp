#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

// The module's QML is compiled into the program; a type that does not load
// here would fail the user's start-up.
TEST(Module, LoadsItsTypes) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import Vozo\nPlaceholder {}", QUrl());
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
}

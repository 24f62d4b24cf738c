#pragma once

#include <string>

#include <QApplication>
#include <QWidget>

namespace tessaloon::test {

// The shown top-level window titled "Tessaloon — name", or null.
inline QWidget* shown_window(const std::string& name) {
  const QString title = QString::fromStdString("Tessaloon — " + name);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == title && widget->isVisible()) {
      return widget;
    }
  }
  return nullptr;
}

}  // namespace tessaloon::test

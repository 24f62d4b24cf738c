#pragma once

#include <QApplication>

namespace tessaloon {

// Installs the toolkit's own Russian texts (standard buttons, context menus). Where they are
// not installed the toolkit's English stays.
void install_translations(QApplication& application);

}  // namespace tessaloon

#pragma once

#include <QWidget>

#include "ui/window_kit.h"

namespace tessaloon {

// Builds the exercise library window as a top-level window owned by owner. It deletes itself
// when closed.
QWidget* create_library_window(QWidget* owner, const WindowIdentity& identity);

}  // namespace tessaloon

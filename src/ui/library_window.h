#pragma once

#include <QWidget>

#include "ui/window_kit.h"

namespace tessaloon {

// Builds the exercise library window as a top-level window of its own. It deletes itself
// when closed.
QWidget* create_library_window(const WindowIdentity& identity);

}  // namespace tessaloon

#pragma once

#include <QWidget>

namespace tessaloon {

// Builds the exercise library window as a top-level window owned by owner. It deletes itself
// when closed.
QWidget* create_library_window(QWidget* owner);

}  // namespace tessaloon

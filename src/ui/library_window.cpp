// Placeholder until the library window lands.
#include "ui/library_window.h"

namespace tessaloon {

QWidget* create_library_window(QWidget* owner) {
  auto* window = new QWidget(owner, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

}  // namespace tessaloon

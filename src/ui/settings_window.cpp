// Placeholder until the settings window lands.
#include "ui/settings_window.h"

namespace tessaloon {

QWidget* create_settings_window(QWidget* owner, std::shared_ptr<SharedConfig>, Scheduler&) {
  auto* window = new QWidget(owner, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

}  // namespace tessaloon

#pragma once

#include <memory>

#include <QWidget>

#include "reminders/scheduler.h"
#include "settings/config.h"

namespace tessaloon {

// Builds the settings window as a top-level window owned by owner, filled from the record.
// It deletes itself when closed.
QWidget* create_settings_window(QWidget* owner, std::shared_ptr<SharedConfig> cfg,
                                Scheduler& scheduler);

}  // namespace tessaloon

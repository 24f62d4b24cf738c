#pragma once

#include <string>
#include <vector>

#include "reminders/scheduler.h"
#include "texts.h"

namespace tessaloon {

// The lines below the tray tooltip's title at the status's reading of the clock: the lasting
// pause wins, then a timed pause, then the working hours, else why reminders wait (while they do)
// and one countdown line per enabled category in catalog order; in the language that localized
// gives.
std::vector<std::string> status_lines(const SchedulerStatus& status, const Translate& localized);

}  // namespace tessaloon

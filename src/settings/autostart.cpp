// Placeholder until the autostart registration lands.
#include "settings/autostart.h"

namespace tessaloon {

void set_autostart(bool) {}

}  // namespace tessaloon

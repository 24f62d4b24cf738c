#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

#include "platform/registry.h"

namespace tessaloon {

// Writes or removes the per-user Run value value_name (the program's name; its data the quoted
// path of the running executable). Does nothing on systems other than Windows. Never throws: a
// failure is one line "Autostart error: ..." on standard output.
void set_autostart(bool enabled, std::string_view value_name);

// Opens the Run key; null where the system has none.
using RunKeyOpener = std::function<std::unique_ptr<platform::RunKey>()>;
using ExecutablePath = std::function<std::filesystem::path()>;

// The work of set_autostart over the registry and executable path it is given; a failure
// becomes the error line on out.
void set_autostart(bool enabled, std::string_view value_name, const RunKeyOpener& open_key,
                   const ExecutablePath& executable, std::ostream& out);

}  // namespace tessaloon

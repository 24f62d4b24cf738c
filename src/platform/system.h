#pragma once

#include <filesystem>
#include <string_view>

#include "texts.h"

namespace tessaloon::platform {

// How the settings file ends its lines here.
extern const std::string_view LINE_END;

// The settings window's switch for starting the program at log-on.
extern const SourceText AUTOSTART_SWITCH_TEXT;

// The value of an environment variable as a path; empty when unset or empty.
std::filesystem::path environment_path(std::string_view name);

std::filesystem::path home_dir();

// The full path of the running executable as it stands on disk (the same path once the file has
// been replaced while running).
std::filesystem::path executable_path();

// Prepares standard output for UTF-8 lines (on Windows: the parent's console, when there is one).
void init_console();

// Lets every thread allocate from one heap: the program's threads wait nearly all the time, and a
// heap of each one's own would keep pages it seldom uses. Before any thread starts.
void share_one_heap();

}  // namespace tessaloon::platform

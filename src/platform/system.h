#pragma once

#include <filesystem>
#include <string_view>

namespace tessaloon::platform {

bool running_on_windows();

// The value of an environment variable as a path; empty when unset or empty.
std::filesystem::path environment_path(std::string_view name);

std::filesystem::path home_dir();

// The full path of the running executable.
std::filesystem::path executable_path();

// Prepares standard output for UTF-8 lines (on Windows: the parent's console, when there is one).
void init_console();

}  // namespace tessaloon::platform

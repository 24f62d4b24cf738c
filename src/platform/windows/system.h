#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>

namespace tessaloon::platform {

// The full path of a loaded module (nullptr: the executable), asked for with a buffer that
// starts at initial_capacity characters and grows until the path fits.
std::filesystem::path module_file_name(HMODULE module, std::size_t initial_capacity);

}  // namespace tessaloon::platform

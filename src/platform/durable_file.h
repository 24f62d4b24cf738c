#pragma once

#include <filesystem>
#include <string_view>

namespace tessaloon::platform {

// Creates or empties file, writes text and has the system put it on the disk before returning,
// so that a later rename of the file never exposes unwritten data. Throws std::system_error
// with the system's reason.
void write_file_to_disk(const std::filesystem::path& file, std::string_view text);

}  // namespace tessaloon::platform

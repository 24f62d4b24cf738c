#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaloon::platform {

// The bytes of the regular file at file (links followed); nothing when nothing is there. Throws
// std::system_error with the system's reason when it cannot be read or is no regular file; such
// a thing (a FIFO, a device) is never opened for blocking I/O. Other programs may go on reading,
// writing, renaming or deleting the file meanwhile.
std::optional<std::string> read_regular_file(const std::filesystem::path& file);

// Replaces target with text atomically and durably: a temporary file beside it, created
// exclusively under a name of its own, written, put on the disk and given the permissions of
// permissions_from (when that is a regular file), renamed over target, and the rename put on the
// disk. A rename that another program's open handle refuses is retried for about a second.
// Throws std::system_error with the system's reason; the temporary file is then gone.
void replace_file(const std::filesystem::path& target, std::string_view text,
                  const std::filesystem::path& permissions_from);

// Removes what interrupted replacements of target left beside it (names starting with the
// target's and ".tmp"), never a temporary file that a replacement is still writing.
void remove_leftover_temporaries(const std::filesystem::path& target);

}  // namespace tessaloon::platform

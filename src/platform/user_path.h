#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaloon::platform {

// Whether the program itself keeps its folder on the user's search path for programs (Windows:
// the Path value of HKEY_CURRENT_USER\Environment, at the installer's call); elsewhere a package
// puts the program where the search path already looks.
extern const bool KEEPS_USER_PATH;

// Puts folder at the end of the user's Path unless an entry names it already, and tells the
// running programs, so that a console opened from now on finds the program. The rest of the Path
// is kept as it is stored, however long, its variables unexpanded. Throws std::runtime_error with
// the system's reason.
void add_to_user_path(const std::filesystem::path& folder);

// Takes every entry that names folder off the user's Path, the rest kept as it is stored, and
// tells the running programs. Throws std::runtime_error with the system's reason.
void remove_from_user_path(const std::filesystem::path& folder);

// A Path's text with folder as its last entry, unless an entry names it already. Entries are
// separated by ';' outside double quotes; one names folder when it equals it, its quotes left out,
// up to ASCII case and trailing backslashes. A folder with a ';' goes in quoted.
std::wstring path_with_entry(std::wstring_view path, std::wstring_view folder);

// A Path's text without the entries that name folder; the others and their order stay.
std::wstring path_without_entry(std::wstring_view path, std::wstring_view folder);

}  // namespace tessaloon::platform

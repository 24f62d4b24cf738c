#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "texts.h"

namespace tessaloon {

enum class Invocation { run, export_history, help, version, unknown_option };

// What the arguments (without the program's name) ask for. Every word starting with a dash is an
// option, except what the system adds (-Embedding, -ToastActivated, -session <id>), which is passed
// over.
Invocation parse_command_line(const std::vector<std::string>& arguments);

// Whether Windows started this copy to hand it the answer to a toast of a copy that has ended.
bool started_by_toast(const std::vector<std::string>& arguments);

// The usage, in the language that localized gives, with its final line end.
std::string usage_text(const Translate& localized);

// Writes all of a text to standard output or error, as platform::write_to_stream does: bytes as
// they are, no line ends changed, nothing dropped.
using StreamWriter = std::function<bool(platform::ConsoleStream, std::string_view)>;

// Carries out an invocation that ends before any display or claim: gives the exit status, or none
// when the program is to run. The export reads history_file; the usage in the language localized
// gives.
std::optional<int> carry_out(Invocation invocation, const std::filesystem::path& history_file,
                             const StreamWriter& write, const Translate& localized);

}  // namespace tessaloon

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/single_instance.h"
#include "texts.h"

namespace tessaloon {

enum class Invocation {
  run,
  export_history,
  help,
  version,
  unknown_option,
  ask_running_copy,
  add_to_path,
  remove_from_path,
};

struct CommandLine {
  Invocation invocation = Invocation::run;
  // What ask_running_copy hands to the copy that runs.
  std::optional<platform::InstanceRequest> request{};
  bool operator==(const CommandLine&) const = default;
};

// What the arguments (without the program's name) ask for: one option, with its value where it
// takes one (--pause 30m), or with the flag it allows beside it (--status --json); anything else
// is an unknown option. --add-to-path and --remove-from-path exist where the program keeps the
// user's Path (platform::KEEPS_USER_PATH). What the system adds (-Embedding, -ToastActivated,
// -session <id>) is passed over.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// Whether Windows started this copy to hand it the answer to a toast of a copy that has ended.
bool started_by_toast(const std::vector<std::string>& arguments);

// The usage, in the language that localized gives, with its final line end.
std::string usage_text(const Translate& localized);

// Writes all of a text to standard output or error, as platform::write_to_stream does: bytes as
// they are, no line ends changed, nothing dropped.
using StreamWriter = std::function<bool(platform::ConsoleStream, std::string_view)>;

// Where an invocation is carried out: the export reads the settings folder's history, a request
// goes to the copy that holds the folder and is given up after answer_timeout, the program's
// folder is what goes on the user's Path; texts in the language localized gives.
struct InvocationContext {
  std::filesystem::path settings_folder;
  StreamWriter write;
  Translate localized;
  std::chrono::milliseconds answer_timeout;
  std::filesystem::path program_folder;
};

// Carries out a command line that ends before any display or claim of its own: gives the exit
// status, or none when the program is to run. A request gives 0 once answered, 3 when no copy
// runs, 4 when the copy that runs does not answer in time.
std::optional<int> carry_out(const CommandLine& command_line, const InvocationContext& context);

}  // namespace tessaloon

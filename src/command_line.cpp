/*
 * Turns the arguments into one CommandLine and carries it out, giving an exit status for
 * everything but a plain run. Parsing drops the words the system adds, then finds the option in a
 * table whose entries each hold a function that reads the following word; a word that function
 * rejects ends the same way as an unknown name. Carrying out takes its folders, texts and output
 * from the InvocationContext. What was asked for goes to standard output, failures to standard
 * error.
 */
#include "command_line.h"
#include "identity.h"

#include <algorithm>

#include "history/history.h"
#include "paths.h"
#include "platform/toast.h"
#include "platform/user_path.h"

namespace tessaloon {

namespace {

// An option the program does not know, or one without the value it takes.
constexpr int USAGE_ERROR = 2;
// This status and the next are also written out as 3 and 4 in the usage text, so a change here
// needs one there.
constexpr int NOT_RUNNING = 3;
constexpr int NO_ANSWER = 4;

constexpr std::string_view JSON_FLAG = "--json";

using platform::ConsoleStream;

// What the export tells on standard error when it did not write the whole history.
std::string export_failure(const ExportOutcome& outcome, const std::filesystem::path& file,
                           const Translate& localized) {
  // Only the ends with a text of their own return from the switch; a failed write falls through to
  // the text below it. A finished export does not get here, as export_history returns before
  // asking for a message.
  switch (outcome.end) {
    case ExportEnd::not_a_file:
      return fill_in(localized(USER_TEXT("Export",
                                         "%1: история %2 — не обычный файл; её не "
                                         "выгрузить.")),
                     {APP_NAME, file.string()});
    case ExportEnd::busy:
      return fill_in(localized(USER_TEXT("Export",
                                         "%1: историю %2 держит другая программа; "
                                         "попробуйте ещё раз чуть позже.")),
                     {APP_NAME, file.string()});
    case ExportEnd::unreadable:
      return fill_in(localized(USER_TEXT("Export", "%1: не удалось прочитать историю %2: %3")),
                     {APP_NAME, file.string(), outcome.reason});
    case ExportEnd::write_failed:
    case ExportEnd::done:
      break;
  }
  return fill_in(localized(USER_TEXT("Export",
                                     "%1: не удалось записать историю в стандартный "
                                     "вывод (закрыт, полон или диск заполнен); "
                                     "выведено не всё.")),
                 {APP_NAME});
}

int export_history(const std::filesystem::path& history_file, const StreamWriter& write,
                   const Translate& localized) {
  // Opened on the null device at start, where the rows would go unseen.
  const ExportOutcome outcome = platform::standard_stream_was_closed(ConsoleStream::out)
                                    ? ExportOutcome{ExportEnd::write_failed, {}}
                                    : export_csv(history_file, [&](std::string_view piece) {
                                        // Hands export_csv the writer's verdict on each piece, so
                                        // that a failed write can be told from a finished export.
                                        return write(ConsoleStream::out, piece);
                                      });
  if (outcome.end == ExportEnd::done) {
    return 0;
  }
  // Rows may already have gone to standard output, so the message goes to the other stream and
  // cannot mix with the CSV.
  write(ConsoleStream::err, export_failure(outcome, history_file, localized) + "\n");
  return 1;
}

// What Windows adds to the command line when it starts the program for a toast's answer or COM.
bool is_system_word(std::string_view argument) {
  return argument == platform::TOAST_ACTIVATED_ARGUMENT || argument == "-Embedding";
}

// The words a person wrote: what the system adds left out.
std::vector<std::string_view> written_words(const std::vector<std::string>& arguments) {
  // The views point into the strings of arguments, so they hold only while that vector lives
  // unchanged. For example, -session 7 --help leaves just --help, and a -session at the very end
  // simply ends the loop.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-session") {
      ++i;  // its id
    } else if (!is_system_word(arguments[i])) {
      words.emplace_back(arguments[i]);
    }
  }
  return words;
}

// Sets the invocation and its request together, which carry_out relies on when it dereferences the
// request.
CommandLine asking(platform::InstanceRequest request) {
  return {Invocation::ask_running_copy, std::move(request)};
}

// One function for each invocation, so that the table can hold plain function pointers; the
// following word is ignored, as read_option has already refused one for these options.
template <Invocation invocation>
std::optional<CommandLine> invoking(std::string_view) {
  return CommandLine{invocation};
}

// An option: what follows it, and what it asks for given that word (empty when none follows).
struct Option {
  // A following word is refused by nothing, required by value, and optional for json_flag, where
  // it must be exactly --json.
  enum class Takes { nothing, value, json_flag };
  std::string_view name;
  Takes takes;
  // Gives none when the word is not one the option knows. A plain pointer, so a lambda used here
  // cannot capture.
  std::optional<CommandLine> (*read)(std::string_view following);
  // Only where the program keeps the user's Path.
  bool edits_user_path = false;
};

// The one list of accepted names. The usage text is written by hand, so a new entry needs its line
// there too.
const Option OPTIONS[] = {
    {"--export-history", Option::Takes::nothing, invoking<Invocation::export_history>},
    {"--help", Option::Takes::nothing, invoking<Invocation::help>},
    {"-h", Option::Takes::nothing, invoking<Invocation::help>},
    {"--version", Option::Takes::nothing, invoking<Invocation::version>},
    {"--pause", Option::Takes::value,
     [](std::string_view word) -> std::optional<CommandLine> {
       // An unknown length makes the whole command line an unknown option: the usage on standard
       // error and status 2.
       if (const auto length = platform::pause_of_word(word)) {
         return asking(platform::Pause{*length});
       }
       return std::nullopt;
     }},
    {"--resume", Option::Takes::nothing,
     [](std::string_view) -> std::optional<CommandLine> { return asking(platform::Resume{}); }},
    {"--status", Option::Takes::json_flag,
     [](std::string_view flag) -> std::optional<CommandLine> {
       // The word is either --json or empty by now, as read_option lets nothing else through.
       return asking(platform::StatusQuery{flag == JSON_FLAG});
     }},
    {"--open", Option::Takes::value,
     [](std::string_view word) -> std::optional<CommandLine> {
       if (const auto window = platform::window_of_word(word)) {
         return asking(platform::OpenWindow{*window});
       }
       return std::nullopt;
     }},
    {"--add-to-path", Option::Takes::nothing, invoking<Invocation::add_to_path>, true},
    {"--remove-from-path", Option::Takes::nothing, invoking<Invocation::remove_from_path>, true},
};

// Points into the static table, or is null. Where the program does not keep the user's Path, the
// two Path options are treated as if they did not exist.
const Option* option_named(std::string_view name) {
  const auto found =
      std::find_if(std::begin(OPTIONS), std::end(OPTIONS), [name](const Option& option) {
        return option.name == name && (!option.edits_user_path || platform::KEEPS_USER_PATH);
      });
  return found == std::end(OPTIONS) ? nullptr : found;
}

// The command line of one option and the word after it, if any; none when they do not fit.
std::optional<CommandLine> read_option(std::string_view name,
                                       std::optional<std::string_view> following) {
  const Option* option = option_named(name);
  if (!option) {
    return std::nullopt;
  }
  switch (option->takes) {
    case Option::Takes::nothing:
      return following ? std::nullopt : option->read({});
    case Option::Takes::value:
      return following ? option->read(*following) : std::nullopt;
    case Option::Takes::json_flag:
      // Without the flag the reader gets an empty word, so --status alone asks for the status with
      // the JSON choice false, and --status --json with it true.
      return !following || following == JSON_FLAG ? option->read(following.value_or(""))
                                                  : std::nullopt;
  }
  return std::nullopt;
}

// Whether a copy holds the folder: a claim taken to tell is given back at once.
bool copy_runs(const std::filesystem::path& folder) {
  // Takes the overload that does not throw: a folder that cannot be examined counts as one no copy
  // holds.
  std::error_code unknown;
  // The folder is checked first, so no claim is tried on one that does not exist. A null claim is
  // read as another copy holding the folder.
  return std::filesystem::is_directory(folder, unknown) &&
         platform::claim_settings_folder(folder) == nullptr;
}

// Two steps, so that a program that is not running (3) can be told from one that stays silent (4).
int ask_running_copy(const platform::InstanceRequest& request, const InvocationContext& context) {
  if (!copy_runs(context.settings_folder)) {
    context.write(ConsoleStream::err,
                  context.localized(USER_TEXT("CommandLine", "Tessaloon не запущен.")) + "\n");
    return NOT_RUNNING;
  }
  const std::optional<std::string> answer =
      platform::ask_running_copy(context.settings_folder, request, context.answer_timeout);
  if (!answer) {
    context.write(
        ConsoleStream::err,
        context.localized(USER_TEXT("CommandLine", "Tessaloon запущен, но не отвечает.")) + "\n");
    return NO_ANSWER;
  }
  // Only a status query prints what came back; for the other requests an answer of any content
  // means status 0 and no output.
  if (std::holds_alternative<platform::StatusQuery>(request)) {
    context.write(ConsoleStream::out, platform::answer_lines(*answer));
  }
  return 0;
}

// The installer and the uninstaller call these, as their own strings would cut a long Path.
int change_user_path(Invocation invocation, const InvocationContext& context) {
  // carry_out sends only the two Path invocations here, so whatever is not adding is removing.
  const bool adding = invocation == Invocation::add_to_path;
  try {
    if (adding) {
      platform::add_to_user_path(context.program_folder);
    } else {
      platform::remove_from_user_path(context.program_folder);
    }
    return 0;
  } catch (const std::exception& failure) {
    const SourceText text =
        adding ? USER_TEXT("CommandLine", "%1: не удалось добавить папку %2 в Path: %3")
               : USER_TEXT("CommandLine", "%1: не удалось убрать папку %2 из Path: %3");
    // UTF-8 whatever the platform's narrow encoding; its char8_t units are copied one by one into
    // a plain string for the message.
    const std::u8string folder = context.program_folder.u8string();
    context.write(ConsoleStream::err,
                  fill_in(context.localized(text),
                          {APP_NAME, std::string(folder.begin(), folder.end()), failure.what()}) +
                      "\n");
    return 1;
  }
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> words = written_words(arguments);
  if (words.empty()) {
    // The default value is a plain run, so a start with nothing but system words, such as
    // -Embedding, runs the program.
    return {};
  }
  // The flag may stand before its option as well as after it.
  if (words.size() == 2 && words[0] == JSON_FLAG) {
    // --json --status becomes --status --json. A wrong pair stays wrong: --json --help becomes
    // --help --json, which is refused because --help takes no word.
    std::swap(words[0], words[1]);
  }
  std::optional<CommandLine> read;
  // Three or more words fit no option, so read stays empty and the result is an unknown option.
  if (words.size() <= 2) {
    read = read_option(words[0], words.size() == 2 ? std::optional(words[1]) : std::nullopt);
  }
  return read.value_or(CommandLine{Invocation::unknown_option});
}

bool started_by_toast(const std::vector<std::string>& arguments) {
  // Looks at the raw arguments, because written_words drops this very word.
  return std::find(arguments.begin(), arguments.end(), platform::TOAST_ACTIVATED_ARGUMENT) !=
         arguments.end();
}

std::string usage_text(const Translate& localized) {
  return localized(USER_TEXT(
             "Usage",
             "Использование: tessaloon [ПАРАМЕТР]\n"
             "Напоминания о перерывах в области уведомлений; без параметров запускает программу.\n"
             "\n"
             "  --pause 30m|1h|day|on  пауза на 30 минут, на час, до конца дня или «На паузе»\n"
             "  --resume               снять паузу\n"
             "  --status [--json]      показать, что говорит значок (с --json — одной строкой "
             "JSON)\n"
             "  --open settings|library|statistics  открыть настройки, библиотеку или статистику\n"
             "  --export-history       вывести всю историю напоминаний в формате CSV и выйти\n"
             "  --help, -h             показать эту справку и выйти\n"
             "  --version              показать версию и выйти\n"
             "\n"
             "Команды --pause, --resume, --status и --open выполняет запущенная копия программы;\n"
             "код выхода 3 — программа не запущена, 4 — она не ответила.\n")) +
         (platform::KEEPS_USER_PATH
              ? localized(USER_TEXT("Usage",
                                    "\n"
                                    "Папку программы в Path пользователя вносит установщик:\n"
                                    "  --add-to-path          добавить папку программы в Path\n"
                                    "  --remove-from-path     убрать папку программы из Path\n"))
              : std::string());
}

// None comes back for a plain run alone; each other invocation ends in a status.
std::optional<int> carry_out(const CommandLine& command_line, const InvocationContext& context) {
  switch (command_line.invocation) {
    case Invocation::run:
      return std::nullopt;
    case Invocation::export_history:
      return export_history(context.settings_folder / HISTORY_FILE_NAME, context.write,
                            context.localized);
    case Invocation::help:
      context.write(ConsoleStream::out, usage_text(context.localized));
      return 0;
    case Invocation::version:
      context.write(ConsoleStream::out, std::string(APP_NAME) + " " + TESSALOON_VERSION + "\n");
      return 0;
    case Invocation::ask_running_copy:
      // The request is set whenever the command line came from parse_command_line; one built by
      // hand must set it too.
      return ask_running_copy(*command_line.request, context);
    case Invocation::add_to_path:
    case Invocation::remove_from_path:
      return change_user_path(command_line.invocation, context);
    case Invocation::unknown_option:
      // Leads to the same usage text as --help, but on standard error and with status 2 instead of
      // 0.
      break;
  }
  context.write(ConsoleStream::err, usage_text(context.localized));
  return USAGE_ERROR;
}

}  // namespace tessaloon

#include "command_line.h"
#include "identity.h"

#include <algorithm>

#include "history/history.h"
#include "platform/toast.h"

namespace tessaloon {

namespace {

// An option the program does not know.
constexpr int USAGE_ERROR = 2;

using platform::ConsoleStream;

// What the export tells on standard error when it did not write the whole history.
std::string export_failure(const ExportOutcome& outcome, const std::filesystem::path& file,
                           const Translate& localized) {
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
                                        return write(ConsoleStream::out, piece);
                                      });
  if (outcome.end == ExportEnd::done) {
    return 0;
  }
  write(ConsoleStream::err, export_failure(outcome, history_file, localized) + "\n");
  return 1;
}

// What Windows adds to the command line when it starts the program for a toast's answer or COM.
bool is_system_word(std::string_view argument) {
  return argument == platform::TOAST_ACTIVATED_ARGUMENT || argument == "-Embedding";
}

}  // namespace

Invocation parse_command_line(const std::vector<std::string>& arguments) {
  std::optional<Invocation> asked;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-session") {
      ++i;  // its id
      continue;
    }
    if (!argument.starts_with('-') || is_system_word(argument)) {
      continue;
    }
    std::optional<Invocation> option;
    if (argument == "--export-history") {
      option = Invocation::export_history;
    } else if (argument == "--help" || argument == "-h") {
      option = Invocation::help;
    } else if (argument == "--version") {
      option = Invocation::version;
    } else {
      return Invocation::unknown_option;
    }
    if (!asked) {
      asked = option;
    }
  }
  return asked.value_or(Invocation::run);
}

bool started_by_toast(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), platform::TOAST_ACTIVATED_ARGUMENT) !=
         arguments.end();
}

std::string usage_text(const Translate& localized) {
  return localized(USER_TEXT(
      "Usage",
      "Использование: tessaloon [ПАРАМЕТР]\n"
      "Напоминания о перерывах в области уведомлений; без параметров запускает программу.\n"
      "\n"
      "  --export-history  вывести всю историю напоминаний в формате CSV и выйти\n"
      "  --help            показать эту справку и выйти\n"
      "  --version         показать версию и выйти\n"));
}

std::optional<int> carry_out(Invocation invocation, const std::filesystem::path& history_file,
                             const StreamWriter& write, const Translate& localized) {
  switch (invocation) {
    case Invocation::run:
      return std::nullopt;
    case Invocation::export_history:
      return export_history(history_file, write, localized);
    case Invocation::help:
      write(ConsoleStream::out, usage_text(localized));
      return 0;
    case Invocation::version:
      write(ConsoleStream::out, std::string(APP_NAME) + " " + TESSALOON_VERSION + "\n");
      return 0;
    case Invocation::unknown_option:
      break;
  }
  write(ConsoleStream::err, usage_text(localized));
  return USAGE_ERROR;
}

}  // namespace tessaloon

/*
 * Checks how arguments become a CommandLine and what carrying one out writes, to which stream and
 * with which exit status. The parser is tested with a table of argument lists. The CarryOut
 * fixture gives carry_out a temporary settings folder and a writer that collects text by stream,
 * so nothing reaches the real console. For requests to a running copy the test claims that folder
 * itself, then either serves the requests or stays silent.
 */
#include "command_line.h"

#include <chrono>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "history/history.h"
#include "platform/local_time.h"
#include "platform/user_path.h"
#include "support/files.h"
#include "support/serving_claim.h"

namespace tessaloon {
namespace {

using platform::ConsoleStream;

// One option, with its value or the flag it allows; the system's own words are passed over.
TEST(CommandLine, OneOptionWithItsValueOrFlagAndNothingElse) {
  using Args = std::vector<std::string>;
  using namespace platform;
  // Any refusal compares equal to this one value: the parser does not report which word was wrong.
  const CommandLine refused{Invocation::unknown_option};
  // Builds the expected result for options that are passed on to the copy already running.
  const auto asking = [](InstanceRequest request) {
    return CommandLine{Invocation::ask_running_copy, request};
  };
  // An empty expected value is the result of no arguments at all. The system's words may stand
  // before or after an option, and -session also swallows the word after it: "-session -x" is
  // accepted because -x is its value, while "-x" alone is refused. A final "-session" with no
  // value is accepted too. Matching is exact, so "-embedding", "--versions" and "--pause=30m" are
  // refused.
  const std::vector<std::pair<Args, CommandLine>> cases = {
      {{}, {}},
      {{"-Embedding"}, {}},
      {{"-ToastActivated"}, {}},
      {{"-session", "--10d3f2"}, {}},
      {{"-Embedding", "-ToastActivated", "-session", "-x"}, {}},
      {{"-session"}, {}},
      {{"--export-history"}, {Invocation::export_history}},
      {{"-Embedding", "--help"}, {Invocation::help}},
      {{"-h"}, {Invocation::help}},
      {{"--version"}, {Invocation::version}},
      {{"--pause", "30m"}, asking(Pause{PauseLength::half_hour})},
      {{"--pause", "1h"}, asking(Pause{PauseLength::hour})},
      {{"--pause", "day"}, asking(Pause{PauseLength::rest_of_day})},
      {{"--pause", "on", "-session", "7"}, asking(Pause{PauseLength::lasting})},
      {{"--resume"}, asking(Resume{})},
      {{"--status"}, asking(StatusQuery{false})},
      {{"--status", "--json"}, asking(StatusQuery{true})},
      {{"--json", "--status"}, asking(StatusQuery{true})},
      {{"--open", "settings"}, asking(OpenWindow{Window::settings})},
      {{"--open", "library"}, asking(OpenWindow{Window::library})},
      {{"--open", "statistics"}, asking(OpenWindow{Window::statistics})},
      // Refused: a value missing, wrong or where none is taken, a second option, a stray word.
      {{"--pause"}, refused},
      {{"--pause", "2h"}, refused},
      {{"--pause", "30m", "1h"}, refused},
      {{"--pause", "--json"}, refused},
      {{"--pause=30m"}, refused},
      {{"--open"}, refused},
      {{"--open", "Settings"}, refused},
      {{"--resume", "now"}, refused},
      {{"--status", "--json", "--json"}, refused},
      {{"--json"}, refused},
      {{"--resume", "--json"}, refused},
      {{"--status", "json"}, refused},
      {{"--version", "--help"}, refused},
      {{"--help", "--bogus"}, refused},
      {{"--bogus"}, refused},
      {{"--versions"}, refused},
      {{"settings"}, refused},
      {{"--"}, refused},
      {{"-"}, refused},
      {{"-x"}, refused},
      {{"-help"}, refused},
      {{"-embedding"}, refused},
      // The Path options only where the program keeps the user's Path.
      {{"--add-to-path"}, KEEPS_USER_PATH ? CommandLine{Invocation::add_to_path} : refused},
      {{"--remove-from-path"},
       KEEPS_USER_PATH ? CommandLine{Invocation::remove_from_path} : refused},
      {{"--add-to-path", "C:\\Tessaloon"}, refused},
  };
  for (const auto& [arguments, command_line] : cases) {
    // The arguments joined with spaces, to name the failing case in the message.
    std::string written;
    for (const std::string& argument : arguments) {
      written += argument + " ";
    }
    EXPECT_EQ(parse_command_line(arguments), command_line) << written;
  }
}

TEST(CommandLine, AStartForAToastsAnswerIsToldApart) {
  using Args = std::vector<std::string>;
  // The word is recognised with or without -Embedding beside it, but only with a single dash.
  EXPECT_TRUE(started_by_toast(Args{"-ToastActivated"}));
  EXPECT_TRUE(started_by_toast(Args{"-ToastActivated", "-Embedding"}));
  EXPECT_FALSE(started_by_toast(Args{}));
  EXPECT_FALSE(started_by_toast(Args{"-Embedding"}));
  EXPECT_FALSE(started_by_toast(Args{"--ToastActivated"}));
}

// Runs commands against a temporary folder that starts with no history file and no running copy.
class CarryOut : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "history.sqlite3";
  // Text adds up over several runs, so tests clear it before checking the next one.
  std::map<ConsoleStream, std::string> written;

  // The default timeout is long so that a slow machine does not fail the tests that do get an
  // answer. Tests that expect none pass a short one.
  std::optional<int> run(const CommandLine& command_line,
                         std::chrono::milliseconds answer_timeout = std::chrono::seconds(10)) {
    return carry_out(command_line, {dir.path(),
                                    [this](ConsoleStream stream, std::string_view text) {
                                      // Appended, because one run may write in several pieces.
                                      // Returning true reports the piece as written.
                                      written[stream] += text;
                                      return true;
                                    },
                                    as_written,
                                    answer_timeout,
                                    {}});
  }
  std::optional<int> run(Invocation invocation) { return run(CommandLine{invocation}); }
};

TEST_F(CarryOut, EachInvocationWritesItsStreamAndGivesItsStatus) {
  // No status means there is nothing to exit with: the command line asks for an ordinary start.
  EXPECT_EQ(run(Invocation::run), std::nullopt);
  // Checked before any written[...] below, since looking up a stream would itself add an empty
  // entry to the map.
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(run(Invocation::help), 0);
  EXPECT_EQ(written[ConsoleStream::out], usage_text(as_written));
  for (const char* option :
       {"--pause 30m|1h|day|on", "--resume", "--status [--json]",
        "--open settings|library|statistics", "--export-history", "--help", "--version"}) {
    EXPECT_NE(usage_text(as_written).find(option), std::string::npos) << option;
  }
  for (const char* option : {"--add-to-path", "--remove-from-path"}) {
    // Compares two truths, so it fails both when the option is missing where it works and when it
    // is listed where it does not.
    EXPECT_EQ(usage_text(as_written).find(option) != std::string::npos, platform::KEEPS_USER_PATH)
        << option;
  }
  written.clear();
  EXPECT_EQ(run(Invocation::version), 0);
  EXPECT_EQ(written[ConsoleStream::out], "Tessaloon " TESSALOON_VERSION "\n");
  written.clear();
  // The usage text is the same as for help, but it goes to standard error and the status is 2, so
  // scripts can tell a mistake from a request for help.
  EXPECT_EQ(run(Invocation::unknown_option), 2);
  EXPECT_EQ(written[ConsoleStream::err], usage_text(as_written));
  EXPECT_TRUE(written[ConsoleStream::out].empty());
}

TEST_F(CarryOut, TheExportWritesTheWholeHistoryAsCsvWhileTheRunningCopyHoldsIt) {
  EXPECT_EQ(run(Invocation::export_history), 0);
  // With no history file yet the export still succeeds and gives the header alone, ended with
  // CRLF.
  EXPECT_EQ(written[ConsoleStream::out], "time,local_date,category,item,shown_by,outcome\r\n");
  // Stays open during the export below, as in a running copy. 1743336000 is 2025-03-30 12:00:00
  // UTC, the time looked for in the output.
  History running({file, 1743336000, platform::to_local_tm, {}});
  running.record_shown(1, 1743336000, "posture", "Плечи \"вниз\"", "notification");
  running.record_outcome(1, Outcome::done);
  written.clear();
  EXPECT_EQ(run(Invocation::export_history), 0);
  const std::string out = written[ConsoleStream::out];
  // The search stops at the comma before local_date, whose value depends on the machine's time
  // zone.
  EXPECT_NE(out.find("\r\n2025-03-30T12:00:00Z,"), std::string::npos) << out;
  // A field with quotes is wrapped in quotes and its own are doubled: Плечи "вниз" becomes "Плечи
  // ""вниз""".
  EXPECT_NE(out.find(",posture,\"Плечи \"\"вниз\"\"\",notification,done\r\n"), std::string::npos)
      << out;
}

TEST_F(CarryOut, AnUnreadableHistoryIsAnErrorOnStandardError) {
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before the export opens it.
  std::ofstream(file) << "not a database, not at all, and long enough to be read as one";
  EXPECT_EQ(run(Invocation::export_history), 1);
  EXPECT_NE(written[ConsoleStream::err].find("Tessaloon: не удалось прочитать историю"),
            std::string::npos)
      << written[ConsoleStream::err];
  // Not even the header may come out, or a redirected export would look like an empty history.
  EXPECT_TRUE(written[ConsoleStream::out].empty());
}

// Each command goes to the copy that holds the settings folder, which here answers as a running
// copy would; only the status is written out, a line for each of its lines.
TEST_F(CarryOut, ARequestIsAnsweredByTheCopyThatHoldsTheFolder) {
  using namespace platform;
  // Holding the claim makes this process the running copy for the folder until the test ends.
  const auto claim = claim_settings_folder(dir.path());
  ASSERT_NE(claim, nullptr);
  std::vector<InstanceRequest> served;
  test::Watched watched;
  claim->serve_requests(
      [&](const InstanceRequest& request) {
        // Records the requests in order of arrival, for comparison with the expected list at the
        // end.
        served.push_back(request);
        return std::holds_alternative<StatusQuery>(request)
                   ? joined_answer({"Движение — через 5 мин", "Глаза — через 12 мин"})
                   : std::string("ok");
      },
      watched.watch());
  const auto asked = [&](std::vector<std::string> arguments) {
    written.clear();
    // run blocks until it has an answer that this same test must give, so the asking and the
    // serving have to go on together.
    return test::while_serving<std::optional<int>>(
        [&] { return run(parse_command_line(arguments)); }, watched);
  };
  EXPECT_EQ(asked({"--pause", "1h"}), 0);
  // The "ok" that came back is not shown: a command that succeeds is silent.
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(asked({"--resume"}), 0);
  EXPECT_EQ(asked({"--open", "statistics"}), 0);
  EXPECT_EQ(asked({"--status"}), 0);
  // The two lines of the joined answer come out separately, each ended with a newline.
  EXPECT_EQ(written[ConsoleStream::out], "Движение — через 5 мин\nГлаза — через 12 мин\n");
  EXPECT_TRUE(written[ConsoleStream::err].empty());
  const std::vector<InstanceRequest> expected = {Pause{PauseLength::hour}, Resume{},
                                                 OpenWindow{Window::statistics}, StatusQuery{}};
  // Shows that each request arrived once, in order, with its details intact: the hour, the
  // statistics window and a status without JSON.
  EXPECT_EQ(served, expected);
}

TEST_F(CarryOut, ARequestWithoutARunningCopyGivesThreeAndOneThatIsNotAnsweredFour) {
  const CommandLine status = parse_command_line({"--status"});
  // Nobody has claimed the folder yet, so the answer is status 3 and does not need the timeout.
  EXPECT_EQ(run(status), 3);
  EXPECT_EQ(written[ConsoleStream::err], "Tessaloon не запущен.\n");
  EXPECT_EQ(run(parse_command_line({"--pause", "on"}), std::chrono::milliseconds(200)), 3)
      << "a folder no copy holds is not held after the check either";
  written.clear();
  // Claims the folder but never serves, like a copy that hangs. That must be told apart from no
  // copy at all: 4 instead of 3.
  const auto silent = platform::claim_settings_folder(dir.path());
  ASSERT_NE(silent, nullptr);
  // The whole timeout passes here, so it is kept to 200 ms.
  EXPECT_EQ(run(status, std::chrono::milliseconds(200)), 4);
  EXPECT_EQ(written[ConsoleStream::err], "Tessaloon запущен, но не отвечает.\n");
  EXPECT_TRUE(written[ConsoleStream::out].empty());
}

TEST_F(CarryOut, NoRunningCopyWhereTheSettingsFolderIsMissing) {
  const CommandLine resume = parse_command_line({"--resume"});
  // Calls carry_out directly, because run always passes the folder that exists. A missing folder
  // counts as no running copy, not as an error of its own.
  EXPECT_EQ(carry_out(resume,
                      {dir.path() / "missing", [](ConsoleStream, std::string_view) { return true; },
                       as_written, std::chrono::milliseconds(200), {}}),
            3);
}

}  // namespace
}  // namespace tessaloon

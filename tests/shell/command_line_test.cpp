#include "command_line.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "history/history.h"
#include "platform/local_time.h"
#include "support/files.h"

namespace tessaloon {
namespace {

using platform::ConsoleStream;

TEST(CommandLine, EveryWordStartingWithADashIsAnOptionExceptTheSystemsWords) {
  using Args = std::vector<std::string>;
  const std::vector<std::pair<Args, Invocation>> cases = {
      {{}, Invocation::run},
      {{"-Embedding"}, Invocation::run},
      {{"-ToastActivated"}, Invocation::run},
      {{"-session", "--10d3f2"}, Invocation::run},
      {{"--export-history"}, Invocation::export_history},
      {{"-Embedding", "--help"}, Invocation::help},
      {{"--version"}, Invocation::version},
      {{"--version", "--help"}, Invocation::version},
      {{"--versions"}, Invocation::unknown_option},
      {{"--help", "--bogus"}, Invocation::unknown_option},
      {{"--"}, Invocation::unknown_option},
      {{"-h"}, Invocation::help},
      {{"-"}, Invocation::unknown_option},
      {{"-x"}, Invocation::unknown_option},
      {{"-help"}, Invocation::unknown_option},
      {{"-embedding"}, Invocation::unknown_option},
      {{"-Embedding", "-ToastActivated", "-session", "-x"}, Invocation::run},
      {{"-session"}, Invocation::run},
  };
  for (const auto& [arguments, invocation] : cases) {
    EXPECT_EQ(parse_command_line(arguments), invocation)
        << (arguments.empty() ? "" : arguments.back());
  }
}

TEST(CommandLine, AStartForAToastsAnswerIsToldApart) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(started_by_toast(Args{"-ToastActivated"}));
  EXPECT_TRUE(started_by_toast(Args{"-ToastActivated", "-Embedding"}));
  EXPECT_FALSE(started_by_toast(Args{}));
  EXPECT_FALSE(started_by_toast(Args{"-Embedding"}));
  EXPECT_FALSE(started_by_toast(Args{"--ToastActivated"}));
}

class CarryOut : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "history.sqlite3";
  std::map<ConsoleStream, std::string> written;

  std::optional<int> run(Invocation invocation) {
    return carry_out(
        invocation, file,
        [this](ConsoleStream stream, std::string_view text) {
          written[stream] += text;
          return true;
        },
        as_written);
  }
};

TEST_F(CarryOut, EachInvocationWritesItsStreamAndGivesItsStatus) {
  EXPECT_EQ(run(Invocation::run), std::nullopt);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(run(Invocation::help), 0);
  EXPECT_EQ(written[ConsoleStream::out], usage_text(as_written));
  EXPECT_NE(usage_text(as_written).find("--export-history"), std::string::npos);
  written.clear();
  EXPECT_EQ(run(Invocation::version), 0);
  EXPECT_EQ(written[ConsoleStream::out], "Tessaloon " TESSALOON_VERSION "\n");
  written.clear();
  EXPECT_EQ(run(Invocation::unknown_option), 2);
  EXPECT_EQ(written[ConsoleStream::err], usage_text(as_written));
  EXPECT_TRUE(written[ConsoleStream::out].empty());
}

TEST_F(CarryOut, TheExportWritesTheWholeHistoryAsCsvWhileTheRunningCopyHoldsIt) {
  EXPECT_EQ(run(Invocation::export_history), 0);
  EXPECT_EQ(written[ConsoleStream::out], "time,local_date,category,item,shown_by,outcome\r\n");
  History running({file, 1743336000, platform::to_local_tm, {}});
  running.record_shown(1, 1743336000, "posture", "Плечи \"вниз\"", "notification");
  running.record_outcome(1, Outcome::done);
  written.clear();
  EXPECT_EQ(run(Invocation::export_history), 0);
  const std::string out = written[ConsoleStream::out];
  EXPECT_NE(out.find("\r\n2025-03-30T12:00:00Z,"), std::string::npos) << out;
  EXPECT_NE(out.find(",posture,\"Плечи \"\"вниз\"\"\",notification,done\r\n"), std::string::npos)
      << out;
}

TEST_F(CarryOut, AnUnreadableHistoryIsAnErrorOnStandardError) {
  std::ofstream(file) << "not a database, not at all, and long enough to be read as one";
  EXPECT_EQ(run(Invocation::export_history), 1);
  EXPECT_NE(written[ConsoleStream::err].find("Tessaloon: не удалось прочитать историю"),
            std::string::npos)
      << written[ConsoleStream::err];
  EXPECT_TRUE(written[ConsoleStream::out].empty());
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks the desktop entry that starts the program at login, from its text up to the switch that
 * turns it on and off. The tests go from the inside out: the escaping of the path, the choice of
 * folder, the writing and removing of the file, the reading back of whether it starts the program,
 * and last the switch with its error report. Files go into temporary folders, and the switch test
 * redirects the environment variables that lead to the real one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "settings/autostart.h"
#include "settings/xdg_autostart.h"
#include "support/files.h"
#include "support/scoped_environment.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

// Going through char8_t tells the path that the bytes are UTF-8, whatever the narrow encoding is.
fs::path from_utf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Returns the whole line, key included, or an empty string when the key is absent. The leading
// newline in the search keeps "Exec" from matching inside "TryExec=", and also means that the
// entry's very first line is not found. In "[G]\nExec=a\n" the match starts at 3 and the next
// newline is at 10, so 10 - 3 - 1 = 6 characters are taken: "Exec=a".
std::string line_of(const std::string& entry, const std::string& key) {
  const std::size_t start = entry.find("\n" + key + "=");
  if (start == std::string::npos) {
    return "";
  }
  return entry.substr(start + 1, entry.find('\n', start + 1) - start - 1);
}

// desktop-file-validate knows the quoting rules of Exec; without it only the lines are compared.
bool validator_accepts(const fs::path& entry) {
  if (std::system("command -v desktop-file-validate >/dev/null") != 0) {
    return true;
  }
  // The single quotes keep the shell from splitting or expanding the path; exit status 0 means
  // accepted.
  return std::system(("desktop-file-validate '" + entry.string() + "'").c_str()) == 0;
}

// The expected values are whole lines, as line_of returns them.
struct QuotingCase {
  const char* path;
  const char* exec;
  const char* try_exec;
};

// Exec is escaped twice: quoting puts a backslash before a quote, backtick, dollar or backslash,
// then the string rules double each backslash, so one backslash in the path ends as four. A
// percent sign is doubled, as a single one would start a field code. TryExec is not quoted and
// gets the string rules alone, so its backslash ends as two and its percent sign stays single.
TEST(XdgAutostartEntry, ExecAndTryExecNameThePathEscapedByTheDesktopEntryRules) {
  const QuotingCase cases[] = {
      {"/usr/bin/tessaloon", R"(Exec="/usr/bin/tessaloon")", "TryExec=/usr/bin/tessaloon"},
      {"/home/Анна Петрова/Мои программы/tessaloon",
       R"(Exec="/home/Анна Петрова/Мои программы/tessaloon")",
       "TryExec=/home/Анна Петрова/Мои программы/tessaloon"},
      {R"(/opt/a"b`c$d\e%f/tessaloon)", R"(Exec="/opt/a\\"b\\`c\\$d\\\\e%%f/tessaloon")",
       R"(TryExec=/opt/a"b`c$d\\e%f/tessaloon)"},
      {"/opt/line\nbreak\ttab/tessaloon", R"(Exec="/opt/line\nbreak\ttab/tessaloon")",
       R"(TryExec=/opt/line\nbreak\ttab/tessaloon)"},
  };
  TempDir dir;
  for (const QuotingCase& c : cases) {
    const std::string entry = xdg_autostart_entry(from_utf8(c.path));
    EXPECT_EQ(line_of(entry, "Exec"), c.exec) << c.path;
    EXPECT_EQ(line_of(entry, "TryExec"), c.try_exec) << c.path;
    write_bytes(dir / "entry.desktop", entry);
    EXPECT_TRUE(validator_accepts(dir / "entry.desktop")) << entry;
  }
}

// A relative config home counts for no more than an empty one: both lead to .config in the home
// folder.
TEST(XdgAutostartDir, AnAbsoluteConfigHomeElseTheHomeFoldersConfig) {
  EXPECT_EQ(xdg_autostart_dir("/srv/config", "/home/anna"), fs::path("/srv/config/autostart"));
  EXPECT_EQ(xdg_autostart_dir("", "/home/anna"), fs::path("/home/anna/.config/autostart"));
  EXPECT_EQ(xdg_autostart_dir("relative/config", "/home/anna"),
            fs::path("/home/anna/.config/autostart"));
}

TEST(XdgAutostartFile, OnWritesARealFileReplacingALinkAndOffRemovesIt) {
  TempDir home;
  const fs::path dir = home / "config" / "autostart";
  const fs::path entry = dir / "org.tessaloon.Tessaloon.desktop";
  const fs::path program = from_utf8("/opt/Мои программы/tessaloon");

  // Neither config nor autostart exists yet, so this call has to create both folders.
  write_xdg_autostart(true, dir, program);
  EXPECT_EQ(read_bytes(entry), xdg_autostart_entry(program));

  // A link left there (a user's or another tool's) becomes our own file; its target stays.
  fs::remove(entry);
  // The link must point at an existing file with known content; otherwise a write that followed
  // the link would go unnoticed.
  write_bytes(home / "elsewhere.desktop", "theirs");
  fs::create_symlink(home / "elsewhere.desktop", entry);
  write_xdg_autostart(true, dir, program);
  EXPECT_FALSE(fs::is_symlink(entry));
  EXPECT_EQ(read_bytes(entry), xdg_autostart_entry(program));
  EXPECT_EQ(read_bytes(home / "elsewhere.desktop"), "theirs");
  // The temporary name beside the entry must be gone once the write is done.
  EXPECT_FALSE(fs::exists(dir / "org.tessaloon.Tessaloon.desktop.tmp"));

  write_xdg_autostart(false, dir, program);
  // symlink_status does not follow links, so even a dangling link left under this name would fail
  // the check.
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
  EXPECT_NO_THROW(write_xdg_autostart(false, dir, program)) << "an absent entry is no failure";
}

// The entry starts this program when it is there, names it and is not hidden.
TEST(XdgAutostartFile, StartsTheProgramOnlyWhileItsEntryNamesItAndIsNotHidden) {
  TempDir home;
  const fs::path dir = home / "autostart";
  const fs::path entry = dir / "org.tessaloon.Tessaloon.desktop";
  const fs::path program = from_utf8("/opt/Мои программы/tessaloon");
  EXPECT_FALSE(xdg_autostart_starts(dir, program)) << "no entry";
  write_xdg_autostart(true, dir, program);
  EXPECT_TRUE(xdg_autostart_starts(dir, program));
  EXPECT_FALSE(xdg_autostart_starts(dir, "/usr/bin/tessaloon")) << "the program moved";
  // The added line falls into the entry's own group; further down the same line follows a new
  // group header and must not count.
  write_bytes(entry, xdg_autostart_entry(program) + "Hidden=true\n");
  EXPECT_FALSE(xdg_autostart_starts(dir, program)) << "hidden";
  write_bytes(entry, xdg_autostart_entry(program) + "[Desktop Action x]\nHidden=true\n");
  EXPECT_TRUE(xdg_autostart_starts(dir, program)) << "another group's key";
  write_xdg_autostart(false, dir, program);
  EXPECT_FALSE(xdg_autostart_starts(dir, program)) << "removed";
}

TEST(XdgAutostart, TheSwitchWritesTheRunningProgramsEntryUnderXdgConfigHomeElseDotConfig) {
  TempDir sandbox;
  // The switch takes no program path, so the entry must name the running executable, which here is
  // the test itself.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  struct Case {
    std::map<std::string, std::string> environment;
    fs::path entry;
  };
  const Case cases[] = {
      {{{"HOME", (sandbox / "home").string()}, {"XDG_CONFIG_HOME", (sandbox / "xdg").string()}},
       sandbox / "xdg" / "autostart" / "org.tessaloon.Tessaloon.desktop"},
      {{{"HOME", (sandbox / "home").string()}},
       sandbox / "home" / ".config" / "autostart" / "org.tessaloon.Tessaloon.desktop"},
  };
  for (const Case& c : cases) {
    // Both names are passed even when only HOME has a value: the second case holds only if an
    // XDG_CONFIG_HOME from outside does not reach the switch. The object must live until the end
    // of the pass, since turning off looks up the folder again.
    test::ScopedEnvironment environment({"HOME", "XDG_CONFIG_HOME"}, c.environment);
    EXPECT_EQ(set_autostart(true, "Tessaloon"), std::nullopt);
    EXPECT_EQ(read_bytes(c.entry), xdg_autostart_entry(program)) << c.entry;
    EXPECT_EQ(set_autostart(false, "Tessaloon"), std::nullopt);
    EXPECT_FALSE(fs::exists(c.entry));
  }
}

TEST(XdgAutostart, AFailureIsTheErrorLineAndItsReasonForTheCaller) {
  TempDir config;
  // A plain file where the folder should be makes both turning on and turning off fail.
  write_bytes(config / "autostart", "in the way");
  const auto program = [] { return fs::path("/usr/bin/tessaloon"); };
  for (const bool enabled : {true, false}) {
    std::ostringstream out;
    const std::optional<std::string> reason =
        set_xdg_autostart(enabled, config / "autostart", program, out);
    // Stops the test here, since the lines below dereference the reason.
    ASSERT_TRUE(reason.has_value()) << "enabled " << enabled;
    EXPECT_NE(reason->find("autostart"), std::string::npos) << *reason;
    EXPECT_EQ(out.str(), "Autostart error: " + *reason + "\n");
  }
  EXPECT_EQ(read_bytes(config / "autostart"), "in the way");
  std::ostringstream out;
  // The path comes from a callable, so failing to find it is reported like a failed write: the
  // exception's text becomes the reason and the error line.
  const auto no_path = []() -> fs::path { throw std::runtime_error("no path"); };
  EXPECT_EQ(set_xdg_autostart(true, config / "elsewhere", no_path, out), "no path");
  EXPECT_EQ(out.str(), "Autostart error: no path\n");
}

}  // namespace
}  // namespace tessaloon

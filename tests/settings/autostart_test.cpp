/*
 * Checks set_autostart and autostart_enabled against a Run key held in memory. The fixture passes
 * both a factory that opens a FakeRunKey over one shared state, so tests can prepare values, make
 * calls fail and look at the result after the key is gone. A failure shows up as a line on the
 * given stream, and set_autostart also returns its reason.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/system.h"
#include "settings/autostart.h"

namespace tessaloon {
namespace {

// What the fake registry holds, and which of its calls fail.
struct FakeRunKeyState {
  std::map<std::string, std::string> values;
  std::set<std::string> switched_off;  // by the start-up manager
  // Raised by the constructor of FakeRunKey and lowered by its destructor, so zero after a call
  // proves that the key was closed, on failing paths too.
  int open_keys = 0;
  bool fail_open = false;
  // Makes reading a value fail as well as writing and deleting one. The two start-up manager calls
  // ignore it.
  bool fail_write = false;
};

// Each object stands for one open key. The values live in the shared state, so they survive the
// object, and a key opened later sees what an earlier one wrote.
class FakeRunKey : public platform::RunKey {
 public:
  explicit FakeRunKey(std::shared_ptr<FakeRunKeyState> state) : _state(std::move(state)) {
    ++_state->open_keys;
  }
  ~FakeRunKey() override { --_state->open_keys; }

  void set_string(std::string_view name, std::string_view utf8_data) override {
    if (_state->fail_write) {
      throw std::runtime_error("Access is denied.");
    }
    _state->values[std::string(name)] = std::string(utf8_data);
  }
  void delete_value(std::string_view name) override {
    if (_state->fail_write) {
      throw std::runtime_error("Access is denied.");
    }
    // Erasing an absent name does nothing, so the fake does not fail when autostart is switched
    // off twice.
    _state->values.erase(std::string(name));
  }
  std::optional<std::string> get_string(std::string_view name) override {
    if (_state->fail_write) {
      throw std::runtime_error("Access is denied.");
    }
    const auto found = _state->values.find(std::string(name));
    return found == _state->values.end() ? std::nullopt : std::optional(found->second);
  }
  bool switched_off_at_startup(std::string_view name) override {
    return _state->switched_off.count(std::string(name)) != 0;
  }
  void clear_startup_choice(std::string_view name) override {
    _state->switched_off.erase(std::string(name));
  }

 private:
  std::shared_ptr<FakeRunKeyState> _state;
};

class AutostartTest : public ::testing::Test {
 protected:
  // Runs set_autostart over the fake and gives what it wrote to its output.
  std::string run(
      bool enabled, const ExecutablePath& executable = [] {
        // From UTF-8 bytes: a narrow string would be read in the ANSI code page on Windows.
        const std::string_view utf8 = "/opt/Мои программы/tessaloon.exe";
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
      }) {
    std::ostringstream out;
    reason = set_autostart(
        enabled, "Tessaloon",
        [this]() -> std::unique_ptr<platform::RunKey> {
          // Throws before a FakeRunKey exists, so open_keys stays untouched by a failed opening.
          if (state->fail_open) {
            throw std::runtime_error("The system cannot find the file specified.");
          }
          return std::make_unique<FakeRunKey>(state);
        },
        executable, out);
    return out.str();
  }

  // What the switch would show, read over the fake.
  bool shown_on() {
    std::ostringstream out;
    const bool on = autostart_enabled(
        "Tessaloon", [this] { return std::make_unique<FakeRunKey>(state); },
        [] {
          // A Windows path, unlike the default in run(), because the cases compare it with Run
          // values in that form. It too is built from UTF-8 bytes.
          const std::string_view utf8 = "C:\\Программы\\tessaloon.exe";
          return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
        },
        out);
    // Appended, not replaced, so a test can make many calls and check once at the end that none of
    // them reported an error.
    errors += out.str();
    return on;
  }

  std::optional<std::string> run_value() const {
    auto found = state->values.find("Tessaloon");
    return found == state->values.end() ? std::nullopt : std::optional(found->second);
  }

  std::shared_ptr<FakeRunKeyState> state = std::make_shared<FakeRunKeyState>();
  std::optional<std::string> reason;  // what the last run gave its caller
  std::string errors;                 // what shown_on() wrote
};

TEST_F(AutostartTest, OnWritesTheQuotedExecutablePathOnceAndOffRemovesIt) {
  // A value of another program in the same key, which must survive both switching on and switching
  // off.
  state->values["Other"] = "\"C:\\other.exe\"";

  EXPECT_EQ(run(true), "");
  EXPECT_EQ(run(true), "");
  EXPECT_EQ(run_value(), "\"/opt/Мои программы/tessaloon.exe\"");
  // Two values after two runs: the other program's and one of ours, since the second run
  // overwrites the first.
  EXPECT_EQ(state->values.size(), 2u);

  EXPECT_EQ(run(false), "");
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_EQ(run(false), "") << "an absent value is no failure";
  EXPECT_EQ(reason, std::nullopt);
  EXPECT_EQ(state->values.count("Other"), 1u);
  EXPECT_EQ(state->open_keys, 0);
}

TEST_F(AutostartTest, FailureIsOneErrorLineAndTheKeyIsClosed) {
  state->fail_open = true;
  EXPECT_EQ(run(true), "Autostart error: The system cannot find the file specified.\n");
  EXPECT_EQ(reason, "The system cannot find the file specified.");
  EXPECT_TRUE(state->values.empty());

  state->fail_open = false;
  // The key now opens and fails only when used, so the zero count of open keys below shows that it
  // is closed while the exception passes.
  state->fail_write = true;
  EXPECT_EQ(run(true), "Autostart error: Access is denied.\n");
  EXPECT_EQ(run(false), "Autostart error: Access is denied.\n");
  EXPECT_EQ(reason, "Access is denied.");
  EXPECT_EQ(state->open_keys, 0);

  state->fail_write = false;
  const auto no_path = []() -> std::filesystem::path { throw std::runtime_error("no path"); };
  EXPECT_EQ(run(true, no_path), "Autostart error: no path\n");
  // An int is not a std::exception and carries no message, so a handler for standard exceptions
  // alone would let it escape. The fixed text stands in for the missing reason.
  const auto odd_failure = []() -> std::filesystem::path { throw 42; };
  EXPECT_EQ(run(true, odd_failure), "Autostart error: unknown failure\n");
  EXPECT_EQ(reason, "unknown failure");
  EXPECT_TRUE(state->values.empty());
  EXPECT_EQ(state->open_keys, 0);
}

// On only when the Run value starts this very executable and the start-up manager lets it.
TEST_F(AutostartTest, TheSwitchShowsWhetherTheSystemStartsThisExecutable) {
  struct Case {
    std::optional<std::string> data;
    bool switched_off;
    bool on;
  };
  // Quotes around the path are optional and ASCII case is ignored. A path to another folder counts
  // as off, and so does the right path once the start-up manager has switched it off.
  const Case cases[] = {
      {std::nullopt, false, false},
      {"\"C:\\Программы\\tessaloon.exe\"", false, true},
      {"\"c:\\ПРОГРАММЫ\\TESSALOON.EXE\"", false, false},  // only ASCII letters fold
      {"C:\\Программы\\TESSALOON.exe", false, true},
      {"\"C:\\Old place\\tessaloon.exe\"", false, false},
      {"\"C:\\Программы\\tessaloon.exe\"", true, false},
  };
  for (const Case& c : cases) {
    state->values.clear();
    state->switched_off.clear();
    if (c.data) {
      state->values["Tessaloon"] = *c.data;
    }
    if (c.switched_off) {
      state->switched_off.insert("Tessaloon");
    }
    EXPECT_EQ(shown_on(), c.on) << c.data.value_or("(none)") << " off " << c.switched_off;
  }
  // Every off answer above was an ordinary result, not a failure, so nothing may have been
  // reported.
  EXPECT_EQ(errors, "");

  state->fail_write = true;
  EXPECT_FALSE(shown_on()) << "what cannot be read counts as off";
  EXPECT_EQ(errors, "Autostart error: Access is denied.\n");
  EXPECT_EQ(state->open_keys, 0);
}

TEST_F(AutostartTest, SwitchingOnForgetsTheStartUpManagersOff) {
  // Only the entry under our own name may be cleared; the choice made for another program stays.
  state->switched_off = {"Tessaloon", "Other"};
  run(true);
  EXPECT_EQ(state->switched_off, std::set<std::string>{"Other"});
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks how signs of a busy user are read from Windows: the shell's notification state, and the
 * registry records of which apps use a device such as the webcam. The registry tests build a store
 * under a key of their own and pass its path, the program's own executable and a fixed present
 * time to the reader, so neither the real store nor the clock affects them. The reader has three
 * outcomes: in use, not in use, and nothing known. The last test fixes the order in which the
 * reasons are tried.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/busy.h"
#include "platform/windows/busy.h"
#include "platform/windows/registry_key.h"

namespace tessaloon::platform {
namespace {

TEST(WinBusy, NotificationStatesMapToBusyAwayOrFree) {
  // Quiet time and a running store app leave the user free; only full screen, presentation and
  // absence are told apart from that.
  const std::pair<QUERY_USER_NOTIFICATION_STATE, ShellState> cases[] = {
      {QUNS_BUSY, ShellState::full_screen},
      {QUNS_RUNNING_D3D_FULL_SCREEN, ShellState::full_screen},
      {QUNS_PRESENTATION_MODE, ShellState::presentation},
      {QUNS_NOT_PRESENT, ShellState::nobody_there},
      {QUNS_QUIET_TIME, ShellState::free},
      {QUNS_APP, ShellState::free},
      {QUNS_ACCEPTS_NOTIFICATIONS, ShellState::free},
  };
  for (const auto& [state, expected] : cases)
    EXPECT_EQ(shell_state_of(state), expected) << state;
}

TEST(WinBusy, TheSessionIsAskedAndAFreeDesktopIsNotBusy) {
  // The first call makes the source and the second asks it; an empty result means no reason to
  // hold anything back.
  EXPECT_EQ(make_busy_source()(), std::nullopt)
      << "the test's desktop accepts notifications and has no Focus Assist";
  focus_assist_on();  // absent under Wine; asked without harm where it is there
}

constexpr std::uint64_t SECOND = 10'000'000;  // in FILETIME's units
// A fixed present, so that the ages below are exact and do not depend on when the test runs.
constexpr std::uint64_t NOW = 133'000'000'000'000'000;
constexpr std::uint64_t HOUR = 3600 * SECOND;
const std::wstring OWN = L"C:\\Program Files\\Tessaloon\\tessaloon.exe";
const std::wstring TESTS_KEY = L"Software\\Tessaloon tests";
// The store lies below TESTS_KEY, so deleting that one key removes every record a test made.
const std::wstring STORE = TESTS_KEY + L"\\ConsentStore\\webcam";

// A consent store of the test's own in the registry (under Wine the real one), removed with all
// below it.
class FakeConsentStore {
 public:
  FakeConsentStore() { RegistryKey::create(HKEY_CURRENT_USER, STORE, KEY_WRITE); }
  // Two stores alive at once would share this key, and the first to go would take the other's
  // records with it.
  ~FakeConsentStore() { RegDeleteTreeW(HKEY_CURRENT_USER, TESTS_KEY.c_str()); }
  FakeConsentStore(const FakeConsentStore&) = delete;
  FakeConsentStore& operator=(const FakeConsentStore&) = delete;

  // An app's record; below: its key under the store ("NonPackaged\\C:#…" for a desktop app).
  void app(const std::wstring& below, std::uint64_t start, std::uint64_t stop) {
    // A registry key's name cannot hold a backslash, so desktop paths are written with # instead;
    // the one backslash in below starts a further key level.
    const std::wstring key = STORE + L"\\" + below;
    for (const auto& [name, moment] :
         {std::pair{L"LastUsedTimeStart", start}, std::pair{L"LastUsedTimeStop", stop}}) {
      // A failed assertion here leaves only this function; the calling test goes on.
      ASSERT_EQ(
          RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_QWORD, &moment, sizeof moment),
          ERROR_SUCCESS);
    }
  }

  std::optional<bool> read() const { return capability_in_use(HKEY_CURRENT_USER, STORE, OWN, NOW); }
};

TEST(WinBusy, AnAppWithAStartAndNoStopUsesTheDeviceUnlessItIsOursOrStale) {
  const std::wstring desktop_app = L"NonPackaged\\C:#Program Files#Caller#caller.exe";
  struct Case {
    const char* what;
    std::wstring below;
    std::uint64_t start;
    std::uint64_t stop;
    bool busy;
  };
  // The age of a start without a stop decides: one hour still counts as a call, three hours do
  // not. A start of zero means no use at all.
  const std::vector<Case> cases = {
      {"a desktop app in a call", desktop_app, NOW - 60 * SECOND, 0, true},
      {"a packaged app in a call", L"Microsoft.WindowsCamera_8wekyb3d8bbwe", NOW - HOUR, 0, true},
      {"a desktop app that stopped", desktop_app, NOW - HOUR, NOW - 60 * SECOND, false},
      {"never used", desktop_app, 0, 0, false},
      {"a start three hours old, no stop: left by a crash", desktop_app, NOW - 3 * HOUR, 0, false},
      {"our own executable, in any case", L"NonPackaged\\c:#program files#tessaloon#TESSALOON.EXE",
       NOW - 60 * SECOND, 0, false},
  };
  for (const Case& c : cases) {
    // A new store for each case, so that no record of the case before is still there.
    FakeConsentStore store;
    // A stopped app is present in every case, so the reader has to look past it and cannot judge
    // by a single record.
    store.app(L"NonPackaged\\C:#Windows#stopped.exe", NOW - 2 * HOUR, NOW - HOUR);
    store.app(c.below, c.start, c.stop);
    EXPECT_EQ(store.read(), c.busy) << c.what;
  }
}

TEST(WinBusy, MissingConsentStoreTellsNothingAndAnEmptyOneIsFree) {
  // This must run before the fake store exists: a missing key gives no answer, while an empty one
  // gives a definite false.
  EXPECT_EQ(capability_in_use(HKEY_CURRENT_USER, STORE, OWN, NOW), std::nullopt);
  FakeConsentStore store;
  EXPECT_EQ(store.read(), false);
}

TEST(WinBusy, CallComesAfterDoNotDisturbAndPresentationAndBeforeFullScreen) {
  std::vector<std::string> order;
  for (const BusySignal& signal : busy_signals()) {
    // Neighbouring signals with the same source count once. A source that came back after another
    // would be listed twice and fail the comparison.
    if (order.empty() || order.back() != signal.reason.waiting_line.source)
      order.push_back(signal.reason.waiting_line.source);
  }
  EXPECT_EQ(order, (std::vector<std::string>{
                       NOBODY_THERE.waiting_line.source, DO_NOT_DISTURB.waiting_line.source,
                       PRESENTATION.waiting_line.source, IN_A_CALL.waiting_line.source,
                       FULL_SCREEN.waiting_line.source}));
}

}  // namespace
}  // namespace tessaloon::platform

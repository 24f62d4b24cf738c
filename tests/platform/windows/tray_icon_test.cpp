/*
 * Drives the notification area icon through real window messages and looks at what the shell then
 * holds or shows. Most tests run the icon's loop on a second thread, wait for its window, and then
 * post what a user, the shell or an installer would send. Promises, atomics or a lock carry the
 * results back, often with the id of the thread that ran the callback, since callbacks belong on
 * the tray thread. Balloons are read off the screen by looking for the shell's tooltip window. The
 * menu, tooltip text and image tests call the building functions directly and need no loop.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "delivery/delivery.h"
#include "platform/toast.h"
#include "platform/tray_icon.h"
#include "platform/windows/tray_icon.h"
#include "reminders/reminder.h"

namespace tessaloon::platform {
namespace {

using namespace std::chrono_literals;

// The longest any wait may take before it counts as failed; a wait that succeeds ends as soon as
// its condition holds.
constexpr auto PATIENCE = 20s;

TrayMenuEntry item(std::string label, std::function<void(TrayIcon&)> action) {
  return {TrayMenuEntry::Kind::item, std::move(label), std::move(action), {}};
}

// Choosing the entry does nothing; only its check mark matters to the tests.
TrayMenuEntry checkable(std::string label, std::function<bool()> checked) {
  return {TrayMenuEntry::Kind::checkable, std::move(label), [](TrayIcon&) {}, std::move(checked)};
}

TrayMenuEntry separator() {
  return {TrayMenuEntry::Kind::separator, {}, {}, {}};
}

// Colours are written with alpha in the top byte, so 0xFF008000 is an opaque green.
TrayImage solid_image(int size, std::uint32_t argb) {
  return {size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), argb)};
}

// A tray icon whose run() serves on a thread of its own, as the program's tray thread does.
class RunningTray {
 public:
  explicit RunningTray(std::vector<TrayMenuEntry> menu, std::function<void()> close_requested = {},
                       AnswerSink balloon_answered = {},
                       std::chrono::milliseconds balloon_deadline = DEFAULT_BALLOON_DEADLINE)
      : icon(make_tray_icon({.id = "Tessaloon.Test",
                             .images = {solid_image(16, 0xFF008000)},
                             .title = "Тест",
                             .menu = std::move(menu),
                             .close_requested = std::move(close_requested),
                             .balloon_answered = std::move(balloon_answered),
                             .balloon_deadline = balloon_deadline})) {
    // The future becomes ready only once run() has returned, which is how tests tell a finished
    // loop from a serving one. The task holds its own share of the icon, so a detached thread
    // still has a live icon to work on.
    std::packaged_task<std::thread::id()> body([tray = icon] {
      tray->run();
      return std::this_thread::get_id();
    });
    // The future must be taken before the task is moved into the thread.
    ended = body.get_future();
    thread = std::thread(std::move(body));
    // Kept separately because a thread object no longer gives the id once it is joined or
    // detached.
    runner_id = thread.get_id();
  }
  RunningTray(const RunningTray&) = delete;
  RunningTray& operator=(const RunningTray&) = delete;
  // Joining without a time limit would hang the whole test program on a loop that ignores stop(),
  // so only a loop known to have ended is joined.
  ~RunningTray() {
    icon->stop();
    if (ended.wait_for(PATIENCE) == std::future_status::ready) {
      thread.join();
    } else {
      thread.detach();  // reported by the test that waited for it
    }
  }

  // The window, once run() has made it.
  HWND window() const {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    HWND handle = nullptr;
    // Gives null if no window appears within PATIENCE, so callers that need one assert on the
    // result.
    while ((handle = tray_window(*icon)) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    return handle;
  }

  // The number is the entry's place in the menu with separators counted, as the command ids are.
  // The message is posted, so this returns before the action has run and the test has to wait for
  // the effect.
  void choose(std::size_t entry) const {
    ASSERT_TRUE(PostMessageW(window(), WM_COMMAND, TRAY_FIRST_COMMAND_ID + entry, 0));
  }

  // The icon must be declared before the thread: members are made in this order, and the
  // constructor's body then starts a loop on a finished icon.
  std::shared_ptr<TrayIcon> icon;
  std::future<std::thread::id> ended;
  std::thread thread;
  std::thread::id runner_id;
};

TEST(WinTrayLoop, ChosenItemRunsItsActionOnTheTrayThread) {
  // The promises stand before the tray so that they outlive it; the tray's destructor stops the
  // loop while its actions may still refer to them.
  std::promise<std::thread::id> first;
  std::promise<std::thread::id> third;
  std::atomic<int> first_runs{0};
  RunningTray tray({item("Один",
                         [&](TrayIcon&) {
                           ++first_runs;
                           first.set_value(std::this_thread::get_id());
                         }),
                    separator(),
                    item("Три", [&](TrayIcon&) { third.set_value(std::this_thread::get_id()); })});
  // Entry 2 is the third item because the separator takes number 1. Were separators not counted,
  // this would name no item and the wait would run out.
  tray.choose(2);
  auto third_thread = third.get_future();
  ASSERT_EQ(third_thread.wait_for(PATIENCE), std::future_status::ready);
  EXPECT_EQ(third_thread.get(), tray.runner_id);
  EXPECT_EQ(first_runs.load(), 0);

  tray.choose(0);
  auto first_thread = first.get_future();
  ASSERT_EQ(first_thread.wait_for(PATIENCE), std::future_status::ready);
  EXPECT_EQ(first_thread.get(), tray.runner_id);
}

TEST(WinTrayLoop, FailingActionIsReportedAndTheLoopGoesOn) {
  std::promise<void> second;
  RunningTray tray({item("Сбой", [](TrayIcon&) { throw std::runtime_error("disk full"); }),
                    item("Дальше", [&](TrayIcon&) { second.set_value(); })});
  testing::internal::CaptureStderr();
  // Both commands go into one queue and are served in order. Once the second action has run, the
  // first one's failure has been written, so the captured text is complete.
  tray.choose(0);
  tray.choose(1);
  auto after = second.get_future();
  const bool served = after.wait_for(PATIENCE) == std::future_status::ready;
  // Taken before any check, so that the capture has ended whatever the checks find.
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(served);
  EXPECT_NE(errors.find("Значок в области уведомлений: сбой пункта меню «Сбой»: disk full\n"),
            std::string::npos)
      << errors;
  // No waiting here: a future that is not ready means run() has not returned, so the exception did
  // not end the loop.
  EXPECT_EQ(tray.ended.wait_for(0s), std::future_status::timeout);
}

TEST(WinTrayLoop, StopFromAnotherThreadEndsRun) {
  RunningTray tray({item("Выход", [](TrayIcon&) {})});
  // Waiting for the window makes this a stop of a loop under way; a stop that comes before run()
  // has a test of its own.
  ASSERT_NE(tray.window(), nullptr);
  std::thread([icon = tray.icon] { icon->stop(); }).join();
  ASSERT_EQ(tray.ended.wait_for(PATIENCE), std::future_status::ready);
  EXPECT_EQ(tray_window(*tray.icon), nullptr);
}

// Whether the notification area holds the icon of this window: only then can it be changed.
bool icon_shown(HWND window) {
  // No flags are set, so the request changes nothing about the icon; only its success or failure
  // is used.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// What an installer or taskkill sends: the program is asked to end, the icon serves until it does.
TEST(WinTrayLoop, CloseMessageAsksTheProgramToEndAndKeepsTheIcon) {
  std::promise<std::thread::id> asked;
  RunningTray tray({item("Выход", [](TrayIcon&) {})},
                   [&] { asked.set_value(std::this_thread::get_id()); });
  const HWND window = tray.window();
  ASSERT_NE(window, nullptr);
  // Sending, unlike posting, returns only after the tray's window procedure has handled the
  // message.
  EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
  auto asker = asked.get_future();
  ASSERT_EQ(asker.wait_for(PATIENCE), std::future_status::ready);
  EXPECT_EQ(asker.get(), tray.runner_id);
  // The default handling of WM_CLOSE destroys the window, so the tray has to answer the message
  // itself for the window to remain.
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(icon_shown(window));
  EXPECT_EQ(tray.ended.wait_for(0s), std::future_status::timeout);
}

TEST(WinTrayLoop, IconIsShownWhileRunningAndAddedAgainForANewTaskbar) {
  RunningTray tray({item("Выход", [](TrayIcon&) {})});
  const HWND window = tray.window();
  ASSERT_NE(window, nullptr);
  SendMessageW(window, WM_NULL, 0, 0);  // returns once the loop serves messages
  EXPECT_TRUE(icon_shown(window));

  // What a restarted Explorer leaves: no icon, and its announcement.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  // RegisterWindowMessageW gives every caller the same number for the same name, so this is the
  // very message that the tray's window knows.
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(icon_shown(window));

  tray.icon->stop();
  ASSERT_EQ(tray.ended.wait_for(PATIENCE), std::future_status::ready);
  // The icon has to be taken out of the notification area by the time run() returns.
  EXPECT_FALSE(icon_shown(window));
}

// The text of a balloon that the notification area shows now (a tooltip control of the shell's,
// in its own process), or nothing.
std::optional<std::wstring> balloon_on_screen() {
  std::optional<std::wstring> found;
  // The callback captures nothing, as a plain function pointer requires, so the place for the
  // result travels through the LPARAM.
  EnumWindows(
      [](HWND window, LPARAM found_text) -> BOOL {
        wchar_t class_name[64];
        GetClassNameW(window, class_name, 64);
        // Tooltips share this class with balloons; the style bit and visibility leave only a
        // balloon that is on screen.
        if (std::wstring(class_name) != L"tooltips_class32" || !IsWindowVisible(window) ||
            (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) == 0) {
          return TRUE;
        }
        // Filled with zeros so that a request that times out yields an empty text and not leftover
        // memory.
        wchar_t text[256] = {};
        DWORD_PTR copied = 0;
        // GetWindowTextW does not fetch the text of a control in another process, so the message
        // is sent directly. The limit of two seconds keeps a hung shell from blocking the test.
        SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 2000, &copied);
        *reinterpret_cast<std::optional<std::wstring>*>(found_text) = std::wstring(text);
        // Returning FALSE ends the search, so the first balloon found is the answer.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(WinTrayBalloon, PostedBeforeTheIconIsShownAppearsOnceItIs) {
  RunningTray tray({item("Выход", [](TrayIcon&) {})});
  // Asked for straight after the loop's thread is started, without waiting for the window, so the
  // request may come before there is an icon to attach it to.
  tray.icon->show_balloon("Пора размяться!", "🙆 Наклоны головы: медленно");
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  std::optional<std::wstring> shown;
  while (!(shown = balloon_on_screen()) && std::chrono::steady_clock::now() < deadline) {
    Sleep(50);
  }
  ASSERT_TRUE(shown.has_value()) << "no balloon appeared";
  EXPECT_EQ(*shown, L"🙆 Наклоны головы: медленно");
}

TEST(WinTrayBalloon, AReminderWhoseToastFailsShowsAsABalloonAfterTheLines) {
  RunningTray tray({item("Выход", [](TrayIcon&) {})});
  // Declared before delivery, which writes both the display's line and the errors into it.
  std::ostringstream out;
  // Wine's toast manager is not registered, so the real toast fails there.
  Delivery delivery(console_display(out), out);
  delivery.add(toast_display("Tessaloon.Test", TESSALOON_ICON_FILE));
  delivery.add(balloon_display(tray.icon));
  Reminder reminder;
  reminder.title = "Дай отдых глазам";
  reminder.message = "👀 Взгляд вдаль: 20 секунд";
  delivery.deliver(reminder);
  const std::string lines = out.str();
  // The console display comes first in the list, yet the error line must lead the output and the
  // reminder's own line must end it.
  EXPECT_EQ(lines.rfind("Notification error: ", 0), 0u) << lines;
  // This is REGDB_E_CLASSNOTREG, the COM error for a class that is not registered.
  EXPECT_NE(lines.find("0x80040154"), std::string::npos) << lines;
  EXPECT_TRUE(lines.ends_with("\n[Дай отдых глазам] 👀 Взгляд вдаль: 20 секунд\n")) << lines;

  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  std::optional<std::wstring> shown;
  while (!(shown = balloon_on_screen()) && std::chrono::steady_clock::now() < deadline) {
    Sleep(50);
  }
  ASSERT_TRUE(shown.has_value()) << "no balloon appeared";
  EXPECT_EQ(*shown, L"👀 Взгляд вдаль: 20 секунд");
}

// The balloon on screen once it reads text, or nothing after patience.
std::optional<std::wstring> balloon_reading(const std::wstring& text,
                                            std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::optional<std::wstring> shown;
  // An empty optional differs from any text, so the loop also goes on while no balloon is visible.
  // When patience runs out, the last thing seen is returned, and a failed check then shows which
  // balloon was there instead.
  while ((shown = balloon_on_screen()) != text && std::chrono::steady_clock::now() < deadline) {
    Sleep(50);
  }
  return shown;
}

// Wine's shell reports no balloon's end: each is told as Windows' shell would tell it.
TEST(WinTrayBalloon, BalloonsDueTogetherComeOneAfterAnotherAsTheShellReportsEachGone) {
  RunningTray tray({item("Выход", [](TrayIcon&) {})});
  const std::string messages[] = {"первый", "второй", "третий", "четвёртый"};
  const std::wstring texts[] = {L"первый", L"второй", L"третий", L"четвёртый"};
  for (const std::string& message : messages)
    tray.icon->show_balloon("Пора", message);
  ASSERT_EQ(balloon_reading(texts[0], PATIENCE), texts[0]);
  // Long enough for a second balloon to replace the first if the queue did not hold it back.
  Sleep(500);
  EXPECT_EQ(balloon_on_screen(), texts[0]) << "the next waits for the shell's report";
  // A click, a removal and a timeout each have to release the next balloon. Three reports are
  // enough for four balloons: after report 0 the second text appears, after report 2 the fourth.
  const UINT reports[] = {NIN_BALLOONUSERCLICK, NIN_BALLOONHIDE, NIN_BALLOONTIMEOUT};
  for (std::size_t i = 0; i < 3; ++i) {
    // The low word carries the event and the high word the icon's id.
    ASSERT_TRUE(PostMessageW(tray.window(), TRAY_CALLBACK_MESSAGE, 0,
                             MAKELPARAM(reports[i], TRAY_ICON_ID)));
    EXPECT_EQ(balloon_reading(texts[i + 1], 5s), texts[i + 1]) << "after report " << i;
  }
}

TEST(WinTrayBalloon, AClickOnAReminderBalloonCountsAsDone) {
  // The callback and the test use the list from different threads. Both it and the lock are
  // declared before the tray, so they still exist while its destructor ends the loop.
  std::mutex mutex;
  std::vector<ReminderAnswer> heard;
  RunningTray tray({item("Выход", [](TrayIcon&) {})}, {}, [&](const ReminderAnswer& answer) {
    const std::lock_guard lock(mutex);
    heard.push_back(answer);
  });
  // Shown without a reminder's number, so a click on it has no reminder to answer for and must add
  // nothing.
  tray.icon->show_balloon("Пора", "без ответа");
  tray.icon->show_balloon("Пора", "с ответом", 42);
  tray.icon->show_balloon("Пора", "последний", 43);
  for (const wchar_t* shown : {L"без ответа", L"с ответом"}) {
    ASSERT_EQ(balloon_reading(shown, PATIENCE), shown);
    ASSERT_TRUE(PostMessageW(tray.window(), TRAY_CALLBACK_MESSAGE, 0,
                             MAKELPARAM(NIN_BALLOONUSERCLICK, TRAY_ICON_ID)));
  }
  // The last balloon has number 43 but runs out unclicked, so 43 must not be among the answers.
  ASSERT_EQ(balloon_reading(L"последний", PATIENCE), L"последний");
  ASSERT_TRUE(PostMessageW(tray.window(), TRAY_CALLBACK_MESSAGE, 0,
                           MAKELPARAM(NIN_BALLOONTIMEOUT, TRAY_ICON_ID)));
  SendMessageW(tray.window(), WM_NULL, 0, 0);  // returns once the loop served the posts
  // Declared after the tray and so released before the tray's destructor waits for the loop; a
  // callback needing the lock could not finish otherwise.
  const std::lock_guard lock(mutex);
  EXPECT_EQ(heard, (std::vector<ReminderAnswer>{{42, ReminderOutcome::done}}))
      << "only the clicked reminder balloon answers";
}

TEST(WinTrayBalloon, WithoutAReportTheNextComesAfterTheDeadline) {
  constexpr auto deadline = 3s;
  // A short deadline of three seconds stands in for the default, so that the test can wait it out.
  RunningTray tray({item("Выход", [](TrayIcon&) {})}, {}, {}, deadline);
  tray.icon->show_balloon("Пора", "раз");
  tray.icon->show_balloon("Пора", "два");
  ASSERT_EQ(balloon_reading(L"раз", PATIENCE), L"раз");
  // Taken when polling finds the balloon, which is somewhat later than it appeared.
  const auto first_seen = std::chrono::steady_clock::now();
  ASSERT_EQ(balloon_reading(L"два", PATIENCE), L"два");
  const auto waited = std::chrono::steady_clock::now() - first_seen;
  // The late start of the measurement can make the wait look shorter than it was, hence the second
  // allowed below. With three seconds set, anything from two to seven passes.
  EXPECT_GE(waited, deadline - 1s);
  EXPECT_LE(waited, deadline + 4s);
}

TEST(WinTrayLoop, ATimeChangeIsToldOnTheTrayThread) {
  std::promise<std::thread::id> told;
  // RunningTray has no parameter for a clock callback, so this test builds the icon and its thread
  // by hand.
  TrayIconSpec definition{"Tessaloon.Test", {solid_image(16, 0xFF008000)}, "Тест", {}};
  definition.clock_changed = [&told] { told.set_value(std::this_thread::get_id()); };
  const std::shared_ptr<TrayIcon> icon = make_tray_icon(std::move(definition));
  std::thread loop([icon] { icon->run(); });
  HWND window = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  while ((window = tray_window(*icon)) == nullptr && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_NE(window, nullptr);
  // As Windows sends it to every top-level window when the clock is set.
  SendMessageW(window, WM_TIMECHANGE, 0, 0);
  std::future<std::thread::id> heard = told.get_future();
  ASSERT_EQ(heard.wait_for(PATIENCE), std::future_status::ready);
  // The id has to be read before the join, after which the thread object no longer has one.
  EXPECT_EQ(heard.get(), loop.get_id());
  icon->stop();
  loop.join();
}

TEST(WinTrayBalloon, TextsAreCutToTheirFieldsAndThePictureIsTheProgramsIcon) {
  // The emoji takes two UTF-16 units, so the title has 64, and the field holds 63 before its null.
  // Cutting at 63 would leave half a pair; the whole character must go, which leaves 62.
  const std::wstring long_title = std::wstring(62, L'Т') + L"🙆";  // the pair would straddle 63
  // The message field has room for 256 units with the null, so 255 of the 300 letters remain.
  const std::wstring long_message(300, L'ы');
  const HICON picture = create_icon(solid_image(32, 0xFF008000));
  const struct {
    HICON icon;
    // The large icon flag goes only with a picture; without one the balloon is still of the user
    // icon kind, with a null handle.
    DWORD flags;
  } cases[] = {{picture, NIIF_USER | NIIF_LARGE_ICON}, {nullptr, NIIF_USER}};
  for (const auto& c : cases) {
    const NOTIFYICONDATAW data = balloon_data(nullptr, long_title, long_message, c.icon);
    EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(data.uID, TRAY_ICON_ID);
    EXPECT_EQ(std::wstring(data.szInfoTitle), std::wstring(62, L'Т'));
    EXPECT_EQ(std::wstring(data.szInfo), std::wstring(255, L'ы'));
    EXPECT_EQ(data.dwInfoFlags, c.flags);
    EXPECT_EQ(data.hBalloonIcon, c.icon);
  }
  DestroyIcon(picture);
}

TEST(WinTrayLoop, StopBeforeRunMakesRunReturnAtOnce) {
  const auto icon = make_tray_icon({"Tessaloon.Test", {}, "Тест", {}});
  // There is no loop to end yet, so the icon has to remember the request until run() is called.
  icon->stop();
  // A future from std::async waits in its destructor for the task, so a loop that kept serving
  // would block the end of the test unless stopped again below.
  auto ran = std::async(std::launch::async, [icon] { icon->run(); });
  const auto status = ran.wait_for(PATIENCE);
  EXPECT_EQ(status, std::future_status::ready);
  if (status != std::future_status::ready) {
    icon->stop();  // it is serving after all: end it, so the test ends
  }
}

TEST(WinTrayMenu, BuiltFromTheEntriesWithTheCurrentCheckStates) {
  bool paused = true;
  const std::vector<TrayMenuEntry> entries = {
      item("Открыть настройки", {}),
      checkable("На паузе", [&] { return paused; }),
      checkable("Сломан", []() -> bool { throw std::runtime_error("no state"); }),
      separator(),
      item("Tom & Jerry", {}),
  };
  testing::internal::CaptureStderr();
  HMENU menu = create_tray_menu(entries);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Значок в области уведомлений: не удалось узнать, отмечен ли пункт меню: no state\n");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 5);

  wchar_t label[64];
  GetMenuStringW(menu, 0, label, 64, MF_BYPOSITION);
  EXPECT_STREQ(label, L"Открыть настройки");
  GetMenuStringW(menu, 4, label, 64, MF_BYPOSITION);
  EXPECT_STREQ(label, L"Tom && Jerry");  // shows one "&", not an access key
  // Ids follow the place in the entry list, separator included, so the fifth entry has the first
  // id plus 4.
  EXPECT_EQ(GetMenuItemID(menu, 4), TRAY_FIRST_COMMAND_ID + 4);
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_SEPARATOR);
  DestroyMenu(menu);

  paused = false;
  // The menu is built anew, here from the one checkable entry, which therefore sits at position 0.
  menu = create_tray_menu({entries[1]});
  EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
  DestroyMenu(menu);
}

TEST(WinTrayMenu, HiddenEntriesAreLeftOutAndTheOthersKeepTheirIds) {
  bool shown = false;
  TrayMenuEntry resume = item("Возобновить", {});
  // Like the check state, visibility is asked anew for each menu; entries without this function
  // are shown.
  resume.visible = [&] { return shown; };
  const std::vector<TrayMenuEntry> entries = {item("Один", {}), resume, item("Выход", {})};
  HMENU menu = create_tray_menu(entries);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  // The last entry has moved up to position 1 but keeps the id of its place in the list, 2. An id
  // counted from visible items would run the hidden entry's action instead.
  EXPECT_EQ(GetMenuItemID(menu, 1), TRAY_FIRST_COMMAND_ID + 2);
  DestroyMenu(menu);
  shown = true;
  menu = create_tray_menu(entries);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  // Now the formerly hidden entry stands at position 1 with its own id, so ids stay the same
  // whichever entries are shown.
  EXPECT_EQ(GetMenuItemID(menu, 1), TRAY_FIRST_COMMAND_ID + 1);
  DestroyMenu(menu);
}

TEST(WinTrayTooltip, TitleAndLinesCutAtTheLastWholeLineWithin127Characters) {
  const std::string line_of_40(40, 'x');
  std::string russian;
  // The letter is two bytes long, so it cannot be repeated with the constructor that fills a
  // string with one char. The result has 80 bytes but 40 UTF-16 units; a limit counted in bytes
  // would drop a line that fits.
  for (int i = 0; i < 40; ++i)
    russian += "ж";  // two bytes in UTF-8, one unit in UTF-16
  struct Case {
    std::vector<std::string> lines;
    std::wstring tip;
  };
  const std::wstring x40(40, L'x'), zh40(40, L'ж');
  const Case cases[] = {
      {{}, L"Tessaloon"},
      {{"На паузе"}, L"Tessaloon\nНа паузе"},
      // 9 + 3 * 41 = 132: the third line does not fit, and no part of it is shown.
      {{line_of_40, line_of_40, line_of_40}, L"Tessaloon\n" + x40 + L"\n" + x40},
      {{russian, russian, russian}, L"Tessaloon\n" + zh40 + L"\n" + zh40},
      // 9 + 41 + 41 + 36 = 127: fits exactly.
      {{line_of_40, line_of_40, std::string(35, 'y')},
       L"Tessaloon\n" + x40 + L"\n" + x40 + L"\n" + std::wstring(35, L'y')},
  };
  for (const Case& c : cases) {
    const std::wstring tip = tooltip_text("Tessaloon", c.lines);
    EXPECT_TRUE(tip == c.tip) << c.lines.size() << " lines, " << tip.size() << " units";
    // The shell's tooltip field has 128 units, one of them for the terminating null.
    EXPECT_LE(tip.size(), 127u);
  }
}

TEST(WinTrayLoop, StatusIsReadOnTheTrayThreadWhenPushedAndOnHoverAtMostOnceASecond) {
  std::atomic<int> reads{0};
  std::atomic<bool> other_thread{false};
  std::thread::id runner;
  TrayIconSpec definition{"Tessaloon.Test", {solid_image(16, 0xFF008000)}, "Тест", {}};
  definition.tooltip = [&] {
    // The callback only notes a wrong thread in an atomic flag, which the test checks once the
    // readings are done.
    if (std::this_thread::get_id() != runner)
      other_thread = true;
    ++reads;
    return std::vector<std::string>{"Разминка — через 5 мин"};
  };
  definition.greyed = [] { return true; };
  const auto icon = make_tray_icon(std::move(definition));
  std::thread serving([&] {
    // Set before run() on the same thread, so callbacks made by the loop find it already filled
    // in.
    runner = std::this_thread::get_id();
    icon->run();
  });
  HWND window = nullptr;
  for (int attempt = 0; attempt < 20000 && (window = tray_window(*icon)) == nullptr; ++attempt)
    std::this_thread::sleep_for(1ms);
  ASSERT_NE(window, nullptr);
  // The call returns only when the loop handles messages, so the reading made as the icon is added
  // has already happened.
  SendMessageW(window, WM_NULL, 0, 0);
  EXPECT_EQ(reads, 1) << "read once as the icon is added";
  EXPECT_TRUE(icon_shown(window));

  icon->update_status();
  // The update may be carried out after update_status() has returned, so the counter is polled,
  // for at least 20 seconds before giving up.
  for (int attempt = 0; attempt < 20000 && reads < 2; ++attempt)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(reads, 2) << "a push reads it again";
  // Five moves sent in quick succession could cause five readings. One more is allowed, in case a
  // second has already passed since the last.
  for (int hover = 0; hover < 5; ++hover)
    SendMessageW(window, TRAY_CALLBACK_MESSAGE, 0, WM_MOUSEMOVE);
  EXPECT_LE(reads, 3) << "hovering reads it at most once a second";
  EXPECT_FALSE(other_thread);
  EXPECT_TRUE(icon_shown(window));

  icon->stop();
  serving.join();
}

TEST(WinTrayImage, ClosestSizeWinsAndTheLargerOnATie) {
  // The 8 by 8 image has no pixels and must be passed over: for a wanted size of 1 it would be
  // nearest, yet 16 is expected.
  const std::vector<TrayImage> images = {
      solid_image(16, 0), solid_image(32, 0), solid_image(48, 0), {8, 8, {}}};
  const struct {
    int wanted;
    // For 24 the sizes 16 and 32 are both 8 away and the larger wins; 40 lies likewise between 32
    // and 48. For 20 there is no tie: 16 is 4 away and 32 is 12.
    int chosen;
  } cases[] = {{16, 16}, {20, 16}, {24, 32}, {40, 48}, {100, 48}, {1, 16}};
  for (const auto& c : cases) {
    const TrayImage* image = closest_image(images, c.wanted);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.chosen) << "wanted " << c.wanted;
  }
  EXPECT_EQ(closest_image({}, 16), nullptr);
}

TEST(WinTrayImage, IconKeepsThePixelsWithTheirAlpha) {
  // The half transparent red and the fully transparent blue show whether colours are stored as
  // given. Multiplied by their alpha, they would come back as 0x80800000 and 0.
  const TrayImage image{2, 2, {0xFF008000, 0x80FF0000, 0x000000FF, 0xFFFFFFFF}};
  const HICON icon = create_icon(image);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));

  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = 2;
  // A negative height asks for rows from the top down, as in the image. With a positive one the
  // two rows would come back swapped.
  format.bmiHeader.biHeight = -2;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(4);
  const HDC screen = GetDC(nullptr);
  // The return value is the number of rows copied, so 2 means the whole image was read.
  EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, 2, pixels.data(), &format, DIB_RGB_COLORS), 2);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(pixels, image.argb);

  // GetIconInfo makes copies of both bitmaps, which the caller has to delete apart from the icon
  // itself.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

}  // namespace
}  // namespace tessaloon::platform

/*
 * Checks which displays a reminder reaches, in what order, and what the output stream holds
 * afterwards. Most tests build a Delivery around a console display on a string stream, add
 * recording displays or a toast function, deliver a reminder, and compare the stream, the recorded
 * calls and the name that deliver returns. Displays that show alone are asked first; if none shows
 * the reminder, the console line is written and those that show beside it follow in the order
 * added. A display for the UI thread is only posted to a queue, which the test runs by hand, so
 * posting and showing are checked apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "delivery/delivery.h"
#include "reminders/exercises.h"

namespace tessaloon {
namespace {

using platform::ToastRequest;

Reminder reminder_of(std::string title, std::string message) {
  Reminder reminder;
  reminder.title = std::move(title);
  reminder.message = std::move(message);
  return reminder;
}

// The routing as the program has it, with the test's toast function (none: no toasts) and stream.
Delivery delivery_to(std::ostream& out, ToastShower toast = nullptr,
                     const std::filesystem::path& icon = TESSALOON_ICON_FILE) {
  // The one stream takes both the console display's lines and the error lines, so its text also
  // shows the order in which the two were written.
  Delivery delivery(console_display(out), out);
  if (toast)
    delivery.add(toast_display("Tessaloon", icon, std::move(toast)));
  return delivery;
}

// How a display shows decides when it is asked: alone before the console line, beside after it.
// With any_thread a display is called within deliver itself, so a Delivery holding these needs no
// UI poster.
constexpr DisplayTraits TOAST{"toast", Showing::alone, ShownOn::any_thread};
constexpr DisplayTraits NOTIFICATION{"notification", Showing::beside, ShownOn::any_thread};
constexpr DisplayTraits BALLOON{"balloon", Showing::beside, ShownOn::any_thread};

struct ToastLog {
  std::vector<ToastRequest> requests;
  ToastShower recorder() {
    // The function keeps a pointer to this log, so the log must stay in place and outlive every
    // delivery that may still call it.
    return [this](const ToastRequest& request) { requests.push_back(request); };
  }
};

// A further display: records what it is shown, on which thread, and what the stream held by then;
// fails when told.
class RecordingDisplay : public Display {
 public:
  // An empty failure means that show does not throw, and takes is what show then returns, so false
  // plays a display that declines without an error. Only a reference to out is kept: the stream
  // must outlive the display.
  RecordingDisplay(const std::ostringstream& out, std::string failure = {},
                   DisplayTraits traits = NOTIFICATION, bool takes = true)
      : _out(out), _failure(std::move(failure)), _traits(traits), _takes(takes) {}
  DisplayTraits traits() const override { return _traits; }
  bool show(const Reminder& reminder) override {
    // Recorded before the throw below, so that a display that fails still counts as asked.
    shown.emplace_back(reminder.title, reminder.message);
    shown_on = std::this_thread::get_id();
    out_before.push_back(_out.str());
    if (!_failure.empty()) {
      throw std::runtime_error(_failure);
    }
    return _takes;
  }
  std::vector<std::pair<std::string, std::string>> shown;
  std::vector<std::string> out_before;
  // The thread of the latest show; until the first one it equals no running thread's id.
  std::thread::id shown_on;

 private:
  const std::ostringstream& _out;
  std::string _failure;
  DisplayTraits _traits;
  bool _takes;
};

const std::filesystem::path MISSING_ICON = std::filesystem::path(TESSALOON_TEST_DATA) / "no.ico";

TEST(Delivery, WithoutToastsWritesOneConsoleLine) {
  std::ostringstream out;
  delivery_to(out).deliver(reminder_of("Title", "a message"));
  EXPECT_EQ(out.str(), "[Title] a message\n");
}

// An icon file that exists is passed on by its path and a missing one as an empty path, and the
// toast is shown either way. The recorder returns without throwing, which counts as shown, so no
// console line follows.
TEST(Delivery, WorkingToastGetsTheReminderAndWritesNothing) {
  for (const auto& [icon, passed] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {TESSALOON_ICON_FILE, TESSALOON_ICON_FILE}, {MISSING_ICON, ""}}) {
    ToastLog toasts;
    std::ostringstream out;
    delivery_to(out, toasts.recorder(), icon)
        .deliver(reminder_of("Дай отдых глазам", "\U0001F440 Текст"));
    EXPECT_EQ(out.str(), "");
    ASSERT_EQ(toasts.requests.size(), 1u);
    const ToastRequest& request = toasts.requests[0];
    EXPECT_EQ(request.app_id, "Tessaloon");
    EXPECT_EQ(request.title, "Дай отдых глазам");
    EXPECT_EQ(request.message, "\U0001F440 Текст");
    EXPECT_EQ(request.icon, std::filesystem::path(passed)) << "icon " << icon;
    EXPECT_EQ(request.duration, "short");
  }
}

TEST(Delivery, FailingToastGivesTheErrorLineThenTheConsoleLine) {
  // An int is no std::exception and carries no text, so its error line must fall back on fixed
  // words. Both failures have to be caught within deliver, or the console line after them would be
  // lost.
  std::vector<std::pair<ToastShower, std::string>> failures = {
      {[](const ToastRequest&) { throw std::runtime_error("toast refused"); }, "toast refused"},
      {[](const ToastRequest&) { throw 42; }, "unknown failure"},
  };
  for (const auto& [toast, description] : failures) {
    std::ostringstream out;
    delivery_to(out, toast).deliver(reminder_of("T", "m"));
    EXPECT_EQ(out.str(), "Notification error: " + description + "\n[T] m\n");
  }
}

TEST(Delivery, FailingIconTestIsReportedAndNoToastShown) {
  ToastLog toasts;
  std::ostringstream out;
  // A name longer than any file system allows makes the existence test itself fail, where the
  // system reports that rather than "not found".
  std::filesystem::path unusable =
      std::filesystem::path(TESSALOON_TEST_DATA) / std::string(5000, 'x');
  // The overload with an error code does not throw. False without an error means the system takes
  // the name as merely not found, which is the missing icon's case and not the one wanted here.
  std::error_code probe;
  if (!std::filesystem::exists(unusable, probe) && !probe)
    GTEST_SKIP() << "this system reports no failure for an over-long name";
  delivery_to(out, toasts.recorder(), unusable).deliver(reminder_of("T", "m"));
  EXPECT_TRUE(toasts.requests.empty());
  std::string text = out.str();
  // A search backwards from position 0 can match only at the very start. The system's own words
  // follow the prefix and differ between systems, so only the two ends and the number of line
  // breaks are checked.
  EXPECT_EQ(text.rfind("Notification error: ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\n[T] m\n")) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(Delivery, FallbacksShowWhatNoToastShowedAfterTheLines) {
  const ToastShower refused = [](const ToastRequest&) {
    throw std::runtime_error("toast refused");
  };
  const struct {
    ToastShower toast;
    std::string failure;  // of the first fallback
    std::string before;   // what the stream holds when the fallbacks are shown
    std::string out;
    // How often each of the two fallbacks is asked: not at all once a toast has shown the
    // reminder, otherwise once, even if the first of them fails.
    std::size_t fallbacks;
  } cases[] = {
      {nullptr, "", "[T] m\n", "[T] m\n", 1},
      {refused, "", "Notification error: toast refused\n[T] m\n",
       "Notification error: toast refused\n[T] m\n", 1},
      {[](const ToastRequest&) {}, "", "", "", 0},
      // The one after a failing fallback is still shown.
      {nullptr, "no desktop service", "[T] m\n", "[T] m\nNotification error: no desktop service\n",
       1},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    auto desktop = std::make_shared<RecordingDisplay>(out, c.failure);
    auto balloon = std::make_shared<RecordingDisplay>(out);
    Delivery delivery = delivery_to(out, c.toast);
    delivery.add(desktop);
    delivery.add(balloon);
    EXPECT_NO_THROW(delivery.deliver(reminder_of("T", "m")));
    EXPECT_EQ(out.str(), c.out);
    for (const auto* display : {desktop.get(), balloon.get()}) {
      ASSERT_EQ(display->shown.size(), c.fallbacks) << c.out;
      if (c.fallbacks == 1) {
        EXPECT_EQ(display->shown[0], std::make_pair(std::string("T"), std::string("m")));
      }
    }
    if (c.fallbacks == 1) {
      // Traced for the last case: desktop sees "[T] m\n" and throws, its error line is written at
      // once, and balloon then already finds the whole final text on the stream.
      EXPECT_EQ(desktop->out_before[0], c.before) << "the lines come first";
      EXPECT_EQ(balloon->out_before[0], c.out) << "after the desktop's, in the order added";
    }
  }
}

// A buffer that refuses every character while refuse is set.
class RefusingBuffer : public std::stringbuf {
 public:
  bool refuse = true;

 protected:
  // Taking 0 characters tells the stream that the write failed. Strings arrive here and single
  // characters through overflow when the put area has no room, so both have to refuse.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return refuse ? 0 : std::stringbuf::xsputn(text, count);
  }
  int_type overflow(int_type c) override {
    return refuse ? traits_type::eof() : std::stringbuf::overflow(c);
  }
};

TEST(Delivery, RefusingOutputThrowsNothingAndLaterLinesStillGo) {
  RefusingBuffer buffer;
  std::ostream out(&buffer);
  // With these exceptions on, a refused write throws out of the stream itself, so deliver must
  // keep that from its caller.
  out.exceptions(std::ios::badbit | std::ios::failbit);
  const Delivery delivery = delivery_to(out);
  EXPECT_NO_THROW(delivery.deliver(reminder_of("T", "lost")));
  buffer.refuse = false;
  // A stream whose error state is still set ignores formatted writes, so this line also shows that
  // one refused reminder does not silence the output for good.
  delivery.deliver(reminder_of("T", "kept"));
  EXPECT_EQ(buffer.str(), "[T] kept\n");
}

TEST(Delivery, LinesFromTwoThreadsNeverInterleave) {
  constexpr int LINES = 300;
  // With its title and line break each line is 405 characters long, which leaves much room for
  // another thread to cut in if a line were not written as a whole.
  const std::string long_message(400, 'a');
  std::ostringstream out;
  const Delivery delivery = delivery_to(out);
  auto write = [&](const std::string& title) {
    for (int n = 0; n < LINES; ++n)
      delivery.deliver(reminder_of(title, long_message));
  };
  std::thread other(write, "B");
  write("A");
  other.join();

  std::map<std::string, int> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);)
    ++lines[line];
  // The order between the threads is left open. A torn or mixed line would appear as a further key
  // and bring a count below 300, so comparing the whole maps catches both.
  std::map<std::string, int> expected = {{"[A] " + long_message, LINES},
                                         {"[B] " + long_message, LINES}};
  EXPECT_EQ(lines, expected);
}

TEST(StandardDelivery, WithoutToastFacilityPostureTipBecomesOneConsoleLine) {
  if (NOTIFICATIONS_AVAILABLE())
    GTEST_SKIP() << "this system shows toasts";
  Reminder first_tip = make_reminder(CategoryId::posture, 0, as_written);
  // make_reminder chooses the item itself, so reminders are drawn until the first posture item
  // comes up, whose text the test expects below.
  while (first_tip.item != 0)
    first_tip = make_reminder(CategoryId::posture, 0, as_written);
  // The standard delivery is given no stream and writes to the process's standard output, so the
  // capture has to start before it delivers.
  testing::internal::CaptureStdout();
  standard_delivery({"Tessaloon", ""})->deliver(first_tip);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Проверь осанку] \U0001FA91 Проверь осанку: Спина прямая, плечи расслаблены и "
            "опущены, поясница опирается на спинку кресла.\n");
}

// What the history records as where a reminder showed: the first display that took it.
TEST(Delivery, TellsTheRichestDisplayThatTookTheReminder) {
  struct Case {
    const char* what;
    bool toast_fails;
    bool desktop_takes;
    bool desktop_fails;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"a toast", false, true, false, "toast"},
      {"no toast: the notification", true, true, false, "notification"},
      {"a notification declined: the balloon", true, false, false, "balloon"},
      {"a notification failed: the balloon", true, true, true, "balloon"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Delivery delivery(console_display(out), out);
    // Added after those shown beside others: what shows alone is still asked first.
    delivery.add(std::make_shared<RecordingDisplay>(out, c.desktop_fails ? "gone" : "",
                                                    NOTIFICATION, c.desktop_takes));
    delivery.add(std::make_shared<RecordingDisplay>(out, "", BALLOON));
    delivery.add(std::make_shared<RecordingDisplay>(out, c.toast_fails ? "refused" : "", TOAST));
    // Traced for the third row: the toast throws, the console line is written, the notification
    // returns false, and the balloon takes the reminder, so "balloon" is returned.
    EXPECT_EQ(delivery.deliver(make_notice("T", "m", 0)), c.expected) << c.what;
  }
  // When the only other display declines, the console line is all that showed the reminder, so
  // deliver answers with the console's name.
  std::ostringstream out;
  Delivery console_only(console_display(out), out);
  console_only.add(std::make_shared<RecordingDisplay>(out, "", NOTIFICATION, false));
  EXPECT_EQ(console_only.deliver(make_notice("T", "m", 0)), "console");
}

// The history's shown_by column keeps these names.
TEST(Delivery, EachDisplayDeclaresItsNameHowItShowsAndItsThread) {
  std::ostringstream out;
  // Only traits is called and nothing is shown, so the desktop and balloon displays can be made
  // here with nothing behind them.
  const struct {
    std::shared_ptr<Display> display;
    std::string_view name;
    Showing showing;
  } cases[] = {
      {console_display(out), "console", Showing::beside},
      {toast_display("Tessaloon", TESSALOON_ICON_FILE), "toast", Showing::alone},
      {desktop_display(nullptr), "notification", Showing::beside},
      {balloon_display({}), "balloon", Showing::beside},
  };
  for (const auto& c : cases) {
    const DisplayTraits traits = c.display->traits();
    EXPECT_EQ(traits.name, c.name);
    EXPECT_EQ(traits.showing, c.showing) << c.name;
    EXPECT_EQ(traits.thread, ShownOn::any_thread) << c.name;
  }
}

// Plays the UI thread's queue: what is posted runs when the test says.
struct UiQueue {
  std::vector<std::function<void()>> posted;
  UiPoster poster() {
    // The poster holds a pointer to this queue, so the queue must outlive the Delivery's use of
    // it.
    return [this](std::function<void()> task) { posted.push_back(std::move(task)); };
  }
  void run_posted() {
    // The queue is emptied before the first task runs, so a task that posts another leaves it for
    // the next call instead of growing the vector being walked. The tasks run on the thread that
    // calls this.
    for (const auto& task : std::exchange(posted, {}))
      task();
  }
};

// A display that wants no reminder, as the reminder window while notifications are chosen.
class UnwantedDisplay : public RecordingDisplay {
 public:
  using RecordingDisplay::RecordingDisplay;
  // deliver heeds this before it posts anything; show_on hands the reminder over regardless, and
  // the inherited show then records it.
  bool takes(const Reminder&) const override { return false; }
};

TEST(Delivery, ADisplayThatDoesNotWantTheReminderIsPassedOverButShowsWhatIsHandedToIt) {
  std::ostringstream out;
  UiQueue ui;
  Delivery delivery(console_display(out), out, ui.poster());
  auto window = std::make_shared<UnwantedDisplay>(
      out, "", DisplayTraits{"window", Showing::alone, ShownOn::ui_thread});
  auto notification = std::make_shared<RecordingDisplay>(out);
  delivery.add(window);
  delivery.add(notification);
  // The window shows alone and so would come first, but it does not want the reminder: nothing is
  // posted, and the console line and the notification follow.
  EXPECT_EQ(delivery.deliver(reminder_of("T", "m")), "notification");
  EXPECT_TRUE(ui.posted.empty());
  EXPECT_EQ(notification->shown.size(), 1u);
  // What the notification could not show after all.
  delivery.show_on(window, reminder_of("T", "m"));
  ASSERT_EQ(ui.posted.size(), 1u);
  ui.run_posted();
  EXPECT_EQ(window->shown, (std::vector<std::pair<std::string, std::string>>{{"T", "m"}}));
  // The single line comes from deliver; show_on adds none of its own.
  EXPECT_EQ(out.str(), "[T] m\n");
}

TEST(Delivery, ADisplayForTheUiThreadIsPostedThereAndItsFailureToldWhenItRuns) {
  for (const Showing showing : {Showing::alone, Showing::beside}) {
    std::ostringstream out;
    UiQueue ui;
    Delivery delivery(console_display(out), out, ui.poster());
    auto window = std::make_shared<RecordingDisplay>(
        out, "no screen", DisplayTraits{"window", showing, ShownOn::ui_thread});
    delivery.add(window);
    // Success is not known yet when deliver returns. The console line is therefore written even
    // for a window that shows alone, so the reminder is not lost if the showing fails later.
    EXPECT_EQ(delivery.deliver(reminder_of("T", "m")), "window") << "posted counts as taken";
    EXPECT_TRUE(window->shown.empty()) << "not on the delivering thread";
    EXPECT_EQ(out.str(), "[T] m\n") << "its showing is learnt only there";
    ASSERT_EQ(ui.posted.size(), 1u);
    const std::string before = out.str();
    // This thread plays the UI thread. It is joined at once, so that what it recorded can be read
    // below without a race.
    std::thread([&ui] { ui.run_posted(); }).join();
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_NE(window->shown_on, std::this_thread::get_id());
    EXPECT_EQ(out.str(), before + "Notification error: no screen\n");
  }
  // Without a poster nothing could reach the UI thread, so add refuses such a display straight
  // away instead of leaving the failure to a later delivery.
  std::ostringstream out;
  Delivery without_ui(console_display(out), out);
  EXPECT_THROW(without_ui.add(std::make_shared<RecordingDisplay>(
                   out, "", DisplayTraits{"window", Showing::alone, ShownOn::ui_thread})),
               std::invalid_argument);
}

}  // namespace
}  // namespace tessaloon

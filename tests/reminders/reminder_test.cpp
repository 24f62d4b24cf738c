#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "reminders/categories.h"
#include "reminders/reminder.h"

namespace tessaloon {
namespace {

using platform::ToastRequest;

TEST(CategoryTitles, OneTitlePerCategoryInCatalogOrder) {
  std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"movement", "Пора размяться!"},
      {"eye", "Дай отдых глазам"},
      {"posture", "Проверь осанку"},
      {"water", "Не забывай пить воду"},
  };
  ASSERT_EQ(CATEGORIES.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CATEGORIES[i].key, expected[i].first);
    EXPECT_EQ(CATEGORIES[i].reminder_title, expected[i].second);
  }
}

std::string expected_message(const Exercise& item) {
  return std::string(item.emoji) + " " + std::string(item.name) + ": " + std::string(item.desc);
}

// Picks from two threads at once (so a shared, unguarded generator shows under the thread
// sanitizer); every message must be one item's, and every item must come up about equally often.
TEST(BuildReminderText, PicksEveryItemUniformlyFromTwoThreads) {
  constexpr int PICKS_PER_THREAD = 1000;
  for (const Category& cat : CATEGORIES) {
    std::map<std::string, std::size_t> item_of_message;
    for (std::size_t i = 0; i < cat.items.size(); ++i)
      item_of_message[expected_message(cat.items[i])] = i;

    std::vector<ReminderText> picks[2];
    auto pick = [&](std::vector<ReminderText>& into) {
      for (int n = 0; n < PICKS_PER_THREAD; ++n)
        into.push_back(build_reminder_text(cat.id));
    };
    std::thread other(pick, std::ref(picks[1]));
    pick(picks[0]);
    other.join();

    std::vector<int> seen(cat.items.size(), 0);
    for (const auto& thread_picks : picks) {
      for (const ReminderText& text : thread_picks) {
        EXPECT_EQ(text.title, cat.reminder_title);
        auto found = item_of_message.find(text.message);
        ASSERT_NE(found, item_of_message.end()) << text.message;
        ++seen[found->second];
      }
    }
    double expected = 2.0 * PICKS_PER_THREAD / static_cast<double>(cat.items.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_GT(seen[i], expected * 0.5) << cat.key << " item " << i + 1;
      EXPECT_LT(seen[i], expected * 1.5) << cat.key << " item " << i + 1;
    }
  }
}

struct ToastLog {
  std::vector<ToastRequest> requests;
  auto recorder() {
    return [this](const ToastRequest& request) { requests.push_back(request); };
  }
};

const std::filesystem::path MISSING_ICON = std::filesystem::path(TESSALOON_TEST_DATA) / "no.ico";

TEST(DeliverNotification, WithoutToastsWritesOneConsoleLine) {
  ToastLog toasts;
  std::ostringstream out;
  deliver_notification("Title", "a message",
                       {false, toasts.recorder(), TESSALOON_ICON_FILE, out, "Tessaloon", nullptr});
  EXPECT_EQ(out.str(), "[Title] a message\n");
  EXPECT_TRUE(toasts.requests.empty());
}

TEST(DeliverNotification, WorkingToastGetsTheReminderAndWritesNothing) {
  for (const auto& [icon, passed] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {TESSALOON_ICON_FILE, TESSALOON_ICON_FILE}, {MISSING_ICON, ""}}) {
    ToastLog toasts;
    std::ostringstream out;
    deliver_notification("Дай отдых глазам", "\U0001F440 Текст",
                         {true, toasts.recorder(), icon, out, "Tessaloon", nullptr});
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

TEST(DeliverNotification, FailingToastGivesTheErrorLineThenTheConsoleLine) {
  std::vector<std::pair<std::function<void(const ToastRequest&)>, std::string>> failures = {
      {[](const ToastRequest&) { throw std::runtime_error("toast refused"); }, "toast refused"},
      {[](const ToastRequest&) { throw 42; }, "unknown failure"},
  };
  for (const auto& [toast, description] : failures) {
    std::ostringstream out;
    deliver_notification("T", "m", {true, toast, TESSALOON_ICON_FILE, out, "Tessaloon", nullptr});
    EXPECT_EQ(out.str(), "Notification error: " + description + "\n[T] m\n");
  }
}

TEST(DeliverNotification, FailingIconTestIsReportedAndNoToastShown) {
  ToastLog toasts;
  std::ostringstream out;
  // A name longer than any file system allows makes the existence test itself fail, where the
  // system reports that rather than "not found".
  std::filesystem::path unusable =
      std::filesystem::path(TESSALOON_TEST_DATA) / std::string(5000, 'x');
  std::error_code probe;
  if (!std::filesystem::exists(unusable, probe) && !probe)
    GTEST_SKIP() << "this system reports no failure for an over-long name";
  deliver_notification("T", "m", {true, toasts.recorder(), unusable, out, "Tessaloon", nullptr});
  EXPECT_TRUE(toasts.requests.empty());
  std::string text = out.str();
  EXPECT_EQ(text.rfind("Notification error: ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\n[T] m\n")) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(DeliverNotification, FallbackShowsWhatNoToastShowedAfterTheLines) {
  const auto refused = [](const ToastRequest&) { throw std::runtime_error("toast refused"); };
  const struct {
    bool toasts;
    std::function<void(const ToastRequest&)> toast;
    bool fallback_fails;
    std::string out;
    int fallbacks;
  } cases[] = {
      {false, nullptr, false, "[T] m\n", 1},
      {true, refused, false, "Notification error: toast refused\n[T] m\n", 1},
      {true, [](const ToastRequest&) {}, false, "", 0},
      {false, nullptr, true, "[T] m\nNotification error: no balloon\n", 1},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::vector<std::pair<std::string, std::string>> shown;
    auto fallback = [&](const std::string& title, const std::string& message) {
      shown.emplace_back(title, message);
      // The lines come first, so they stand even when the fallback fails.
      EXPECT_EQ(out.str(), c.out.substr(0, c.out.find("Notification error: no")));
      if (c.fallback_fails) {
        throw std::runtime_error("no balloon");
      }
    };
    EXPECT_NO_THROW(deliver_notification(
        "T", "m", {c.toasts, c.toast, TESSALOON_ICON_FILE, out, "Tessaloon", fallback}));
    EXPECT_EQ(out.str(), c.out);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.fallbacks)) << c.out;
    if (c.fallbacks == 1) {
      EXPECT_EQ(shown[0], std::make_pair(std::string("T"), std::string("m")));
    }
  }
}

// A buffer that refuses every character while refuse is set.
class RefusingBuffer : public std::stringbuf {
 public:
  bool refuse = true;

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return refuse ? 0 : std::stringbuf::xsputn(text, count);
  }
  int_type overflow(int_type c) override {
    return refuse ? traits_type::eof() : std::stringbuf::overflow(c);
  }
};

TEST(DeliverNotification, RefusingOutputThrowsNothingAndLaterLinesStillGo) {
  RefusingBuffer buffer;
  std::ostream out(&buffer);
  out.exceptions(std::ios::badbit | std::ios::failbit);
  EXPECT_NO_THROW(
      deliver_notification("T", "lost", {false, nullptr, "", out, "Tessaloon", nullptr}));
  buffer.refuse = false;
  deliver_notification("T", "kept", {false, nullptr, "", out, "Tessaloon", nullptr});
  EXPECT_EQ(buffer.str(), "[T] kept\n");
}

TEST(DeliverNotification, LinesFromTwoThreadsNeverInterleave) {
  constexpr int LINES = 300;
  const std::string long_message(400, 'a');
  std::ostringstream out;
  auto write = [&](const std::string& title) {
    for (int n = 0; n < LINES; ++n)
      deliver_notification(title, long_message, {false, nullptr, "", out, "Tessaloon", nullptr});
  };
  std::thread other(write, "B");
  write("A");
  other.join();

  std::map<std::string, int> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);)
    ++lines[line];
  std::map<std::string, int> expected = {{"[A] " + long_message, LINES},
                                         {"[B] " + long_message, LINES}};
  EXPECT_EQ(lines, expected);
}

TEST(ShowNotification, WithoutToastFacilityPostureTipBecomesOneConsoleLine) {
  if (NOTIFICATIONS_AVAILABLE())
    GTEST_SKIP() << "this system shows toasts";
  const Exercise& first_tip = category(CategoryId::posture).items[0];
  ReminderText text = build_reminder_text(CategoryId::posture);
  while (text.message != expected_message(first_tip))
    text = build_reminder_text(CategoryId::posture);
  testing::internal::CaptureStdout();
  show_notification(text.title, text.message, {"Tessaloon", "", nullptr});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Проверь осанку] \U0001FA91 Проверь осанку: Спина прямая, плечи расслаблены и "
            "опущены, поясница опирается на спинку кресла.\n");
}

}  // namespace
}  // namespace tessaloon

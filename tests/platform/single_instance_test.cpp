/*
 * Checks that a settings folder has at most one claim at a time and that a later copy can hand its
 * request to the claim's holder. A claim is an owning pointer: null means the folder is taken, and
 * resetting it frees the folder. Requests also have a text form, and the tests turn them into text
 * and back and probe which lines are refused. An asker gets an answer only where the claim has
 * been told to serve, so each test claims first and asks afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/single_instance.h"
#include "support/files.h"
#include "support/serving_claim.h"

namespace tessaloon::platform {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

using test::ask_while_serving;
using test::Watched;

TEST(SingleInstance, OneClaimPerFolderHoweverItIsSpelled) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "Tessaloon");
  std::filesystem::create_directories(dir / "other");

  auto first = claim_settings_folder(dir / "Tessaloon");
  ASSERT_NE(first, nullptr);
  // This path reaches the same folder through its neighbour, so comparing the spellings alone
  // would wrongly give a second claim.
  EXPECT_EQ(claim_settings_folder(dir / "other" / ".." / "Tessaloon"), nullptr);
  EXPECT_NE(claim_settings_folder(dir / "other"), nullptr) << "another folder is another claim";

  first.reset();
  EXPECT_NE(claim_settings_folder(dir / "Tessaloon"), nullptr) << "the claim went with its copy";
}

TEST(SingleInstance, ALaterCopysRequestsRunInOrderAndEachGetsItsAnswerLine) {
  const TempDir dir;
  const auto claim = claim_settings_folder(dir.path());
  ASSERT_NE(claim, nullptr);
  std::vector<InstanceRequest> served;
  Watched watched;
  claim->serve_requests(
      [&](const InstanceRequest& request) {
        // The request is stored before the size is tested: the first four see sizes 1 to 4 and are
        // echoed, the fifth sees 5 and gets the overlong answer.
        served.push_back(request);
        // The last answer is longer than any answer may be, and cut.
        return served.size() < 5 ? request_text(request) : std::string(ANSWER_TEXT_LIMIT + 9, 'x');
      },
      watched.watch());

  // 18446744073709551615 is the largest unsigned 64-bit number, so a reminder's id must survive
  // the trip over its full range.
  const std::vector<InstanceRequest> asked = {
      OpenWindow{Window::settings},
      ReminderAnswer{18446744073709551615ULL, ReminderOutcome::snoozed},
      ReminderAnswer{7, ReminderOutcome::done},
      OpenWindow{Window::statistics},
      OpenWindow{Window::library},
  };
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(ask_while_serving(dir.path(), asked[i], watched),
              i < 4 ? request_text(asked[i]) : std::string(ANSWER_TEXT_LIMIT, 'x'));
  }
  EXPECT_EQ(served, asked);
}

// What travels between copies is one line a stranger could also write: only the requests' own
// texts are taken.
TEST(SingleInstance, RequestTextsNameOnlyTheRequests) {
  struct Case {
    std::string_view text;
    std::optional<InstanceRequest> request;
  };
  // Refusal has to be exact: a capital letter, a trailing space or an extra word is enough.
  // 99999999999999999999 does not fit in 64 bits and must be refused, not wrapped to some other
  // reminder.
  const Case cases[] = {
      {"open settings", OpenWindow{Window::settings}},
      {"open library", OpenWindow{Window::library}},
      {"open statistics", OpenWindow{Window::statistics}},
      {"open", std::nullopt},
      {"open Settings", std::nullopt},
      {"open settings library", std::nullopt},
      {"open_settings", std::nullopt},
      {"answer reminder=42&action=snooze", ReminderAnswer{42, ReminderOutcome::snoozed}},
      {"answer reminder=42&action=done", ReminderAnswer{42, ReminderOutcome::done}},
      {"answer reminder=42", ReminderAnswer{42, ReminderOutcome::done}},  // the toast's body
      {"answer reminder=42&action=delete", std::nullopt},
      {"answer reminder=&action=done", std::nullopt},
      {"answer reminder=99999999999999999999&action=done", std::nullopt},
      {"open settings ", std::nullopt},
      {"answer", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request_of_text(c.text), c.request) << c.text;
    if (c.request) {
      // Requests are compared here, not texts, because two texts can name one request: 42 counts
      // as done with or without its action.
      EXPECT_EQ(request_of_text(request_text(*c.request)), c.request) << c.text;
      EXPECT_LT(request_text(*c.request).size(), REQUEST_TEXT_LIMIT);
    }
  }
  EXPECT_THROW(request_text(ReminderAnswer{1, ReminderOutcome::expired}), std::invalid_argument)
      << "no button gives it, so no copy hands it over";
}

TEST(SingleInstance, NoAnswerWhereNoCopyServes) {
  const TempDir dir;
  // Nobody holds the folder at this point. The second question meets a claim on which
  // serve_requests was never called, and both must come back empty.
  EXPECT_FALSE(ask_running_copy(dir.path(), OpenWindow{Window::settings}, 200ms));
  const auto silent = claim_settings_folder(dir.path());
  ASSERT_NE(silent, nullptr);
  EXPECT_FALSE(ask_running_copy(dir.path(), OpenWindow{Window::settings}, 200ms))
      << "a claim that serves nothing answers nothing";
}

}  // namespace
}  // namespace tessaloon::platform

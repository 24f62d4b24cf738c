#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/idle_time.h"
#include "platform/linux/idle_time.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "settings/plan.h"
#include "support/scoped_environment.h"
#include "support/tray_host.h"

namespace tessaloon::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::PrivateBus;
using test::ScopedEnvironment;

// Each question is given up after DEADLINE; LONGEST_QUESTION leaves room for a loaded machine.
constexpr milliseconds DEADLINE{150};
constexpr milliseconds LONGEST_QUESTION = DEADLINE + milliseconds(250);

// A Wayland session's screensaver service on a private bus whose daemon the test can stop.
class StalledBus : public ::testing::Test {
 protected:
  StalledBus() {
    screensaver->registerMethod("GetSessionIdleTime")
        .onInterface("org.freedesktop.ScreenSaver")
        .implementedAs([asks = asks] {
          ++*asks;
          return std::uint32_t{42};
        });
    screensaver->finishRegistration();
    desktop->requestName("org.freedesktop.ScreenSaver");
    desktop->enterEventLoopAsync();
  }
  ~StalledBus() override {
    resume();
    desktop->leaveEventLoop();
  }

  void stop() { ASSERT_EQ(kill(bus.daemon(), SIGSTOP), 0); }
  void resume() { kill(bus.daemon(), SIGCONT); }

  // The answer, and that it came in time.
  static IdleTime idle_time() { return make_idle_time(DEADLINE); }

  std::optional<double> ask_in_time(const IdleTime& idle) {
    const auto asked = steady_clock::now();
    const std::optional<double> answer = idle();
    EXPECT_LE(steady_clock::now() - asked, LONGEST_QUESTION);
    return answer;
  }

  // Asks until the bus answers: a first connect on a loaded machine, or the question that hung
  // on a stalled bus, may take longer than the deadline.
  std::optional<double> first_answer(const IdleTime& idle) {
    std::optional<double> answer;
    for (int step = 0; step < 10 && !answer; ++step) {
      answer = ask_in_time(idle);
      if (!answer)
        std::this_thread::sleep_for(milliseconds(100));
    }
    return answer;
  }

  ScopedEnvironment wayland{{"XDG_SESSION_TYPE", "WAYLAND_DISPLAY"},
                            {{"XDG_SESSION_TYPE", "wayland"}}};
  PrivateBus bus;
  std::unique_ptr<sdbus::IConnection> desktop = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> screensaver =
      sdbus::createObject(*desktop, "/org/freedesktop/ScreenSaver");
  std::shared_ptr<std::atomic<int>> asks = std::make_shared<std::atomic<int>>(0);
};

TEST_F(StalledBus, EachQuestionEndsInTimeAndTheBusAnswersAgainOnItsReturn) {
  const IdleTime idle = idle_time();
  EXPECT_EQ(first_answer(idle), 42.0);
  stop();
  for (int step = 0; step < 6; ++step) {  // six deadlines and more of a stalled bus
    EXPECT_FALSE(ask_in_time(idle)) << "step " << step;
    std::this_thread::sleep_for(DEADLINE);
  }
  resume();
  EXPECT_EQ(first_answer(idle), 42.0);
}

TEST_F(StalledBus, ConnectingCountsWithinTheDeadline) {
  stop();
  const IdleTime idle = idle_time();  // its connection is made at the first question
  EXPECT_FALSE(ask_in_time(idle));
  EXPECT_FALSE(ask_in_time(idle));
  resume();
  EXPECT_EQ(first_answer(idle), 42.0);
}

// The scheduler's steps behind a stalled bus: each delivers what is due, and the bus's return
// brings no burst of what it held up.
TEST_F(StalledBus, RemindersGoOnAtEveryStepAndNoBurstFollowsTheReturn) {
  const auto shared = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "");
  double now = 0;
  std::atomic<int> delivered{0};
  Scheduler scheduler(
      plan_source(shared), [&] { return now; }, [&](const Reminder&) { ++delivered; }, idle_time());
  // Steps at the moments the scheduler asks for, as its thread takes them.
  const auto step_until = [&](double until) {
    while (now < until) {
      const auto started = steady_clock::now();
      now = scheduler.tick();
      EXPECT_LE(steady_clock::now() - started, LONGEST_QUESTION);
    }
  };
  stop();
  const double eye_interval = 20 * 60;  // the shortest of the defaults
  step_until(4 * eye_interval);
  EXPECT_GE(delivered.load(), 4) << "the eye reminder of each interval, at least";
  const int before_return = delivered.load();
  resume();
  step_until(now + 5 * 60);
  EXPECT_LE(delivered.load() - before_return, 1) << "nothing held up comes after the return";
}

}  // namespace
}  // namespace tessaloon::platform

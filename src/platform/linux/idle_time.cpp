/*
 * Answers how long the person has been idle and whether something keeps the display awake. Each
 * bus question gets its own SessionBus and deadline, set up once and captured by the returned
 * callable, so a connection can last from one question to the next. Where one source gives
 * nothing, the next is tried.
 */
#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/answer_within.h"
#include "platform/idle_time.h"
#include "platform/linux/idle_time.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

namespace {

// The whole question, connect included, within this; a later answer is not waited for.
constexpr auto BUS_DEADLINE = std::chrono::milliseconds(500);

// One question over one bus, kept connected, within the deadline.
template <class Answer, class Question>
std::shared_ptr<AnswerWithin<Answer>> asked_over(SessionBus bus, Question question,
                                                 std::chrono::milliseconds deadline) {
  return std::make_shared<AnswerWithin<Answer>>(
      [bus, question]() mutable { return bus.ask(question); }, deadline);
}

}  // namespace

IdleTime make_idle_time() {
  return make_idle_time(BUS_DEADLINE);
}

IdleTime make_idle_time(std::chrono::milliseconds deadline) {
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  auto bus = asked_over<double>(SessionBus(), bus_idle_seconds, deadline);
  return [x11, x11_idle = x11_idle_time(), bus]() -> std::optional<double> {
    if (x11) {
      if (auto seconds = x11_idle())
        return seconds;
    }
    return bus->ask();
  };
}

DisplayKeptAwake make_display_kept_awake() {
  auto session = asked_over<bool>(SessionBus(), session_inhibits_idle, BUS_DEADLINE);
  auto system = asked_over<bool>(SessionBus(sdbus::createSystemBusConnection), logind_inhibits_idle,
                                 BUS_DEADLINE);
  // logind is asked only when the session manager reports no inhibitor or gives no answer; silence
  // from both counts as not kept awake.
  return
      [session, system] { return session->ask().value_or(false) || system->ask().value_or(false); };
}

}  // namespace tessaloon::platform

// How long the scheduler's thread takes to leave its loop once stop() is called while it waits
// between ticks. Prints the median and the worst of RUNS runs; the goal is well under 500 ms.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "reminders/scheduler.h"

namespace {

using namespace tessaloon;
using Clock = std::chrono::steady_clock;

constexpr int RUNS = 21;
constexpr auto INTO_THE_WAIT = std::chrono::milliseconds(100);

double one_run() {
  auto shared = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "");
  std::atomic<int> ticks{0};
  Scheduler scheduler(
      [&, plans = plan_source(shared)] {
        ++ticks;
        return plans();
      },
      system_wall_clock, [](const Reminder&) {});
  scheduler.start();
  while (ticks == 0)
    std::this_thread::yield();
  std::this_thread::sleep_for(INTO_THE_WAIT);
  const auto stopped_at = Clock::now();
  scheduler.stop();
  while (scheduler.running())
    std::this_thread::yield();
  return std::chrono::duration<double, std::milli>(Clock::now() - stopped_at).count();
}

}  // namespace

int main() {
  std::vector<double> took;
  for (int run = 0; run < RUNS; ++run)
    took.push_back(one_run());
  std::sort(took.begin(), took.end());
  std::cout << "stop latency over " << RUNS << " runs: median " << took[RUNS / 2] << " ms, worst "
            << took.back() << " ms" << (took.back() < 500 ? "  OK" : "  SLOW") << "\n";
  return 0;
}

// Thirty days of one-second ticks with the default settings on a simulated clock: every category
// must fire exactly once per interval, and memory must stay flat after the first hour.
#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reminders/categories.h"
#include "reminders/scheduler.h"

namespace {

using namespace tessaloon;

constexpr long DAYS = 30;
constexpr long SECONDS = DAYS * 24 * 60 * 60;
constexpr long SAMPLE_EVERY = 60 * 60;

struct Memory {
  long rss_kib = -1;
  long anon_kib = -1;
};

// The value of a "Name:   123 kB" line of a /proc file, or -1 when it has none.
long proc_field_kib(const char* file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0)
      return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

Memory sample_memory() {
  Memory memory{proc_field_kib("/proc/self/smaps_rollup", "Rss"),
                proc_field_kib("/proc/self/smaps_rollup", "Anonymous")};
  if (memory.rss_kib < 0)
    memory.rss_kib = proc_field_kib("/proc/self/status", "VmRSS");
  if (memory.anon_kib < 0)
    memory.anon_kib = proc_field_kib("/proc/self/status", "RssAnon");
  return memory;
}

bool report_counts(const PerCategory<long>& counts) {
  bool all_ok = true;
  std::cout << "reminders in " << DAYS << " days:\n";
  for (const Category& row : CATEGORIES) {
    const long interval_min = row.default_interval_min;
    const long expected = DAYS * 24 * 60 / interval_min;
    const long counted = counts[index_of(row.id)];
    bool ok = counted == expected;
    all_ok = all_ok && ok;
    std::cout << "  " << row.key << " (every " << interval_min << " min): " << counted
              << ", expected " << expected << (ok ? "  OK" : "  FAIL") << "\n";
  }
  return all_ok;
}

// Flat means no sample after the first hour above the first hour's.
bool report_memory(const std::vector<Memory>& hourly) {
  const Memory& first_hour = hourly.front();
  Memory highest = first_hour;
  for (const Memory& sample : hourly) {
    highest.rss_kib = std::max(highest.rss_kib, sample.rss_kib);
    highest.anon_kib = std::max(highest.anon_kib, sample.anon_kib);
  }
  std::cout << "memory, KiB (rss / anon), sampled every simulated hour:\n";
  for (std::size_t hour = 1; hour <= hourly.size(); hour += 24 * 5)
    std::cout << "  hour " << hour << ": " << hourly[hour - 1].rss_kib << " / "
              << hourly[hour - 1].anon_kib << "\n";
  std::cout << "  hour " << hourly.size() << ": " << hourly.back().rss_kib << " / "
            << hourly.back().anon_kib << "\n";
  for (std::size_t hour = 2; hour <= hourly.size(); ++hour) {
    if (hourly[hour - 1].rss_kib != hourly[hour - 2].rss_kib ||
        hourly[hour - 1].anon_kib != hourly[hour - 2].anon_kib)
      std::cout << "  change at hour " << hour << ": " << hourly[hour - 1].rss_kib << " / "
                << hourly[hour - 1].anon_kib << "\n";
  }
  long rss_growth = highest.rss_kib - first_hour.rss_kib;
  long anon_growth = highest.anon_kib - first_hour.anon_kib;
  bool flat = rss_growth <= 0 && anon_growth <= 0;
  std::cout << "  growth after the first hour: rss " << rss_growth << ", anon " << anon_growth
            << (flat ? "  OK" : "  FAIL") << "\n";
  return flat;
}

}  // namespace

int main() {
  auto shared = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "");
  double now = 0;
  PerCategory<long> counts{};
  Scheduler scheduler(
      plan_source(shared), [&now] { return now; },
      [&counts](const Reminder& reminder) {
        if (reminder.category)
          ++counts[index_of(*reminder.category)];
      });

  // Filled in up front, so that the samples' own pages do not show as growth.
  std::vector<Memory> hourly(SECONDS / SAMPLE_EVERY);
  sample_memory();  // the first reading touches the reader's own buffers; keep that out of the
                    // curve
  auto started = std::chrono::steady_clock::now();
  for (long second = 1; second <= SECONDS; ++second) {
    now = static_cast<double>(second);
    scheduler.tick();
    if (second % SAMPLE_EVERY == 0)
      hourly[second / SAMPLE_EVERY - 1] = sample_memory();
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

  std::cout << SECONDS << " ticks in " << took.count() << " s\n";
  bool counts_ok = report_counts(counts);
  bool memory_ok = report_memory(hourly);
  return counts_ok && memory_ok ? 0 : 1;
}

/*
 * Checks the lines status_lines builds from a SchedulerStatus, with times set around one fixed
 * local noon. The tests together pin an order: a pause beats a timed pause, which beats off hours,
 * and each of these gives a single line. A reason for holding reminders only adds a line above the
 * countdowns. The last test covers the local time helpers that give the end of a day and its clock
 * text.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/local_time.h"
#include "reminders/status_text.h"

namespace tessaloon {
namespace {

using Lines = std::vector<std::string>;

// A moment given in local time, so that the texts below hold in every time zone.
double local(int day, int hour, int minute) {
  std::tm moment{};
  moment.tm_year = 2026 - 1900;
  moment.tm_mon = 0;
  moment.tm_mday = day;
  moment.tm_hour = hour;
  moment.tm_min = minute;
  // A negative value makes mktime work out itself whether daylight saving time applies; 0 would
  // claim standard time and could shift the moment by an hour.
  moment.tm_isdst = -1;
  return static_cast<double>(std::mktime(&moment));
}

const double NOON = local(15, 12, 0);

TEST(StatusText, ThePausesWinOverTheCountdowns) {
  const std::vector<CategoryCountdown> every = {{CategoryId::movement, NOON + 60},
                                                {CategoryId::eye, NOON + 60}};
  struct Case {
    SchedulerStatus status;
    Lines lines;
  };
  // The first row also carries a timed pause, so it shows which of the two wins. Seconds are cut
  // off, not rounded: 12:30:59 reads 12:30. A pause ending the next day shows its clock time
  // without a day, and only the last row, with no countdowns at all, says that everything is off.
  const Case cases[] = {
      {{NOON, true, TimedPause{NOON + 600, false}, every, {}, {}}, {"На паузе"}},
      {{NOON, false, TimedPause{local(15, 12, 30) + 59, false}, every, {}, {}}, {"Пауза до 12:30"}},
      {{NOON, false, TimedPause{local(15, 23, 59), false}, every, {}, {}}, {"Пауза до 23:59"}},
      {{NOON, false, TimedPause{local(16, 9, 5), false}, every, {}, {}}, {"Пауза до 09:05"}},
      {{NOON, false, TimedPause{local(16, 0, 0), true}, every, {}, {}}, {"Пауза до конца дня"}},
      {{NOON, false, std::nullopt, {}, {}, {}}, {"Все напоминания выключены"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(status_lines(c.status, as_written), c.lines);
}

TEST(StatusText, OutsideWorkingHoursAfterThePausesBeforeTheCountdowns) {
  const std::vector<CategoryCountdown> every = {{CategoryId::eye, NOON + 60}};
  // Start times are minutes after midnight, so 9 * 60 + 15 is 555 and reads 09:15. With the last
  // field true the weekday is left out; with false it is named, and 1 gives Monday.
  const OffHours tomorrow{NextStart{2, 9 * 60, true}};
  const OffHours monday{NextStart{1, 9 * 60 + 15, false}};
  struct Case {
    SchedulerStatus status;
    Lines lines;
  };
  // The default OffHours has no next start, so its text names no time. The do-not-disturb row
  // expects no line about waiting, because off hours replace that line as well as the countdowns.
  const Case cases[] = {
      {{NOON, false, std::nullopt, every, std::nullopt, tomorrow},
       {"Вне рабочего времени до 09:00"}},
      {{NOON, false, std::nullopt, every, std::nullopt, monday},
       {"Вне рабочего времени до Пн 09:15"}},
      {{NOON, false, std::nullopt, {}, std::nullopt, OffHours{}}, {"Вне рабочего времени"}},
      {{NOON, true, std::nullopt, every, std::nullopt, tomorrow}, {"На паузе"}},
      {{NOON, false, std::nullopt, every, platform::DO_NOT_DISTURB, tomorrow},
       {"Вне рабочего времени до 09:00"}},
      {{NOON, false, TimedPause{local(16, 0, 0), true}, every, std::nullopt, tomorrow},
       {"Пауза до конца дня"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(status_lines(c.status, as_written), c.lines);
}

TEST(StatusText, CountdownsInCatalogOrderRoundedUpAndAtLeastOneMinute) {
  SchedulerStatus status;
  status.now = NOON;
  // Minutes are rounded up: 60 seconds give 1 and 61 give 2. A moment 30 seconds past would come
  // out below one, so the minimum of 1 applies.
  status.countdowns = {{CategoryId::movement, NOON + 60},
                       {CategoryId::eye, NOON + 61},
                       {CategoryId::posture, NOON - 30},
                       {CategoryId::water, NOON + 45 * 60}};
  EXPECT_EQ(status_lines(status, as_written),
            (Lines{"Разминка — через 1 мин", "Отдых для глаз — через 2 мин", "Осанка — через 1 мин",
                   "Вода — через 45 мин"}));
  status.countdowns = {
      {CategoryId::movement, 1e300}};  // an interval of a hand-edited file: written out whole
  const std::string line = status_lines(status, as_written).at(0);
  const std::string prefix = "Разминка — через ", suffix = " мин";
  // Searching backwards from position 0 can match only at the start of the line. The test stops
  // here on a mismatch, since the cut below relies on the prefix length.
  ASSERT_EQ(line.rfind(prefix, 0), 0u);
  const std::string number =
      line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
  // 1e300 seconds divided by 60 is about 1.67e298, which has 299 digits, far more than any
  // built-in integer type holds.
  EXPECT_EQ(number.size(), 299u);
}

TEST(StatusText, WhyRemindersWaitComesAboveTheCountdownsAndAPauseWinsOverIt) {
  SchedulerStatus status;
  status.now = NOON;
  status.countdowns = {{CategoryId::eye, NOON - 30}, {CategoryId::water, NOON + 60}};
  const std::pair<BusyReason, std::string> cases[] = {
      {platform::FULL_SCREEN, "Напоминания ждут: полноэкранное окно"},
      {platform::PRESENTATION, "Напоминания ждут: презентация"},
      {platform::DO_NOT_DISTURB, "Напоминания ждут: режим «Не беспокоить»"},
      {platform::IN_A_CALL, "Напоминания ждут: идёт звонок"},
  };
  for (const auto& [reason, line] : cases) {
    status.holding = reason;
    EXPECT_EQ(status_lines(status, as_written),
              (Lines{line, "Отдых для глаз — через 1 мин", "Вода — через 1 мин"}));
  }
  // The status keeps the last holding reason and both countdowns, so the pause has to hide them
  // all. The end-of-day flag decides the text, although the time given is only ten minutes after
  // noon.
  status.timed_pause = TimedPause{NOON + 600, true};
  EXPECT_EQ(status_lines(status, as_written), Lines{"Пауза до конца дня"});
  status.paused = true;
  EXPECT_EQ(status_lines(status, as_written), Lines{"На паузе"});
}

TEST(StatusText, EndOfDayIsTheNextLocalMidnight) {
  const double midnight = local(16, 0, 0);
  EXPECT_EQ(platform::next_local_midnight(NOON), midnight);
  EXPECT_EQ(platform::next_local_midnight(midnight - 0.5), midnight);
  // Midnight already belongs to the new day, so the result is strictly later than the moment
  // passed in.
  EXPECT_EQ(platform::next_local_midnight(midnight), local(17, 0, 0));
  EXPECT_EQ(platform::local_hh_mm(midnight - 1), "23:59");
}

}  // namespace
}  // namespace tessaloon

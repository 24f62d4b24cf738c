#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "texts.h"

namespace tessaloon::platform {

// Why reminders wait, as a busy source gives it.
struct BusyReason {
  SourceText waiting_line;  // the tray's line while it holds reminders
  // How long it alone may hold them; infinite: for as long as it lasts.
  double hold_limit_seconds = std::numeric_limits<double>::infinity();
  // The system says nobody is there: nothing is held, the absence rules take what falls due.
  bool nobody_there = false;
  // Set where holding past the limit means the source is stuck, not the person busy: it then
  // holds nothing until it reads free, and this line goes once to standard error.
  std::optional<SourceText> stuck_line = std::nullopt;

  bool operator==(const BusyReason&) const = default;
};

inline constexpr BusyReason DO_NOT_DISTURB{
    USER_TEXT("Tooltip", "Напоминания ждут: режим «Не беспокоить»")};
inline constexpr BusyReason PRESENTATION{USER_TEXT("Tooltip", "Напоминания ждут: презентация")};
// An hour at most, so that a person who works all day in a full-screen program is still reminded.
inline constexpr BusyReason FULL_SCREEN{
    USER_TEXT("Tooltip", "Напоминания ждут: полноэкранное окно"), 60 * 60};
// A camera or microphone in use: a call holds as long as it lasts, but one of three hours is
// taken for a device left on (a program that crashed, one that keeps it open).
inline constexpr BusyReason IN_A_CALL{
    USER_TEXT("Tooltip", "Напоминания ждут: идёт звонок"), 3 * 60 * 60, false,
    USER_TEXT("Busy",
              "Камера или микрофон заняты уже 3 часа: похоже, устройство осталось "
              "включённым, напоминания снова приходят")};
inline constexpr BusyReason NOBODY_THERE{{"", ""}, 0, true};

// One thing the system tells that may keep reminders waiting: a named entry of its system's list.
struct BusySignal {
  std::string_view name;
  // Busy or free; nothing when the system cannot tell. May throw, which also tells nothing.
  std::function<std::optional<bool>()> reads;
  BusyReason reason;  // given while it reads busy
  // A source that has not answered by then counts as free.
  std::chrono::milliseconds deadline{500};
};

// This system's list, in order of precedence: the first that reads busy gives the reason.
std::vector<BusySignal> busy_signals();

// The reason of the first signal that reads busy, each asked on a thread of its own within its
// deadline and in the list's order; nothing when none does. Asked from one thread at a time.
using BusySource = std::function<std::optional<BusyReason>()>;
BusySource busy_source_of(std::vector<BusySignal> list);

// This system's signals, asked anew at each call.
BusySource make_busy_source();

}  // namespace tessaloon::platform

#pragma once

#include <functional>
#include <optional>

namespace tessaloon::platform {

// Seconds since the last keyboard or mouse input of the session, or nothing when it cannot be
// told. Asked from one thread at a time; may throw.
using IdleTime = std::function<std::optional<double>()>;

// The session's source: the first of this system's sources that answers, asked anew at each
// call, so that a desktop started later is found; nothing where none answers.
IdleTime make_idle_time();

// Whether something keeps the display awake now (a video player, a call). May throw.
using DisplayKeptAwake = std::function<bool()>;

// This system's sources, each answering within its deadline; false where none answers.
DisplayKeptAwake make_display_kept_awake();

// The idle time as the countdowns take it: while the display is kept awake, a person watching
// or listening counts as present however long the input rests. Input resting away_after or more
// is then taken as resting just under it, never as fresh input, which would read as typing.
// Once a rest of the input is found with nothing keeping the display awake, that rest is not
// asked about again: a film or a call is started by a person, whose input begins a new rest. While
// the display is kept awake, each reading asks, so that its end is seen. steady: seconds on a clock
// that no one sets, which tells one rest from the next.
IdleTime watching_is_not_away(IdleTime idle, DisplayKeptAwake kept_awake, double away_after,
                              std::function<double()> steady);

}  // namespace tessaloon::platform

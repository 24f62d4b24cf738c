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

}  // namespace tessaloon::platform

#pragma once

#include <ostream>
#include <string_view>

namespace tessaloon::platform {

// Writes text made of whole lines to out and flushes it, under one lock shared by every caller, so
// lines from different threads never interleave. A closed or refusing stream loses the text and is
// made usable again for the next call; nothing is thrown.
void write_lines(std::ostream& out, std::string_view text) noexcept;

}  // namespace tessaloon::platform

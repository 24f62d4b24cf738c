#pragma once

#include <string_view>

namespace tessaloon::platform {

// Shows text (UTF-8) in a box titled title with an error sign and one button, and returns once
// the user closes it. On Windows the system's own box; elsewhere the toolkit's, whose
// application is made first when there is none yet. Nothing is shown where nobody could see it
// (the toolkit drawing offscreen) or where the box cannot be made.
void show_error_box(std::string_view title, std::string_view text) noexcept;

}  // namespace tessaloon::platform

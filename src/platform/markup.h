#pragma once

#include <string>
#include <string_view>

namespace tessaloon::platform {

// text with the five XML special characters as entities, so that it can change no structure of
// the markup it is put into (a toast's document, a notification's body).
std::string escape_markup(std::string_view text);

}  // namespace tessaloon::platform

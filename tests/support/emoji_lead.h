#pragma once

#include <string>
#include <string_view>

#include <QApplication>

#include "ui/window_kit.h"

namespace tessaloon {

// What a window shows before a name of the emoji and the gap: both where the system has a face
// that draws the emoji, else nothing.
inline std::string emoji_lead(std::string_view emoji, std::string_view gap) {
  return emoji_face(to_qstring(emoji), QApplication::font()) ? std::string(emoji) + std::string(gap)
                                                             : std::string();
}

}  // namespace tessaloon

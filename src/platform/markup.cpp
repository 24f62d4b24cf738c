/*
 * Copies text byte by byte, swapping markup characters for entities; bytes of multi-byte UTF-8
 * characters never match a case and pass unchanged.
 */
#include "platform/markup.h"

namespace tessaloon::platform {

std::string escape_markup(std::string_view text) {
  std::string escaped;
  // A minimum, not the final size: a lone ampersand grows from 1 byte to 5.
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace tessaloon::platform

/*
 * Builds a toast's XML by appending strings in document order: the root's attributes, the visual
 * part, then the buttons. The request's texts pass through escape_markup on their way in, and the
 * icon's path is first turned into a URI by file_uri. Neither function keeps state or shows
 * anything.
 */
#include "platform/toast_xml.h"

#include <algorithm>

#include "platform/markup.h"
#include "platform/reminder_answer.h"

namespace tessaloon::platform {

namespace {

// ASCII only, whatever the C locale says about the bytes of other characters.
bool kept_in_uri_path(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

}  // namespace

std::string file_uri(const std::filesystem::path& path) {
  const std::u8string native = path.u8string();
  std::string slashed(native.begin(), native.end());
  // Elsewhere a backslash is an ordinary character of a file name, so it stays and is encoded as
  // %5C.
  if constexpr (std::filesystem::path::preferred_separator == '\\') {
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
  }
  std::string encoded;
  for (const char c : slashed) {
    if (kept_in_uri_path(c)) {
      encoded += c;
    } else {
      // A plain char may be negative, which would index outside HEX. The UTF-8 bytes C3 A9 become
      // %C3%A9.
      const auto byte = static_cast<unsigned char>(c);
      constexpr char HEX[] = "0123456789ABCDEF";
      encoded += '%';
      encoded += HEX[byte >> 4];
      encoded += HEX[byte & 0x0F];
    }
  }
  // "C:/x" and "/x" get an empty authority; "//server/share" already names one.
  if (encoded.rfind("//", 0) == 0) {
    return "file:" + encoded;
  }
  return encoded.rfind('/', 0) == 0 ? "file://" + encoded : "file:///" + encoded;
}

std::string toast_xml(const ToastRequest& request) {
  std::string xml = "<toast duration=\"" + escape_markup(request.duration) + "\"";
  // Tests presence, not value, so a reminder numbered 0 still gets its launch arguments and
  // buttons.
  if (request.answers) {
    xml += " launch=\"" + escape_markup(action_arguments(*request.answers, "default")) +
           "\" activationType=\"foreground\"";
  }
  xml += "><visual><binding template=\"ToastGeneric\"><text>" + escape_markup(request.title) +
         "</text><text>" + escape_markup(request.message) + "</text>";
  if (!request.icon.empty()) {
    xml += "<image placement=\"appLogoOverride\" src=\"" + escape_markup(file_uri(request.icon)) +
           "\"/>";
  }
  xml += "</binding></visual>";
  if (request.answers) {
    xml += "<actions>";
    // Labels and actions are paired by index, so both must keep the same order.
    for (std::size_t i = 0; i < std::size(REMINDER_ACTIONS); ++i) {
      xml += "<action content=\"" + escape_markup(request.action_labels[i]) + "\" arguments=\"" +
             escape_markup(action_arguments(*request.answers, REMINDER_ACTIONS[i].key)) +
             "\" activationType=\"foreground\"/>";
    }
    xml += "</actions>";
  }
  return xml + "</toast>";
}

}  // namespace tessaloon::platform

/*
 * Converts text between UTF-8 and UTF-16 and turns Win32 and HRESULT failures into
 * std::runtime_error with the system's own message. Both conversions call the system twice, first
 * for the length and then to fill a string of that length.
 */
#include "platform/windows/strings.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace tessaloon::platform {

namespace {

// The conversion calls take an int length, where a larger size would turn negative or be cut.
int checked_length(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("text too long for a Win32 call");
  }
  return static_cast<int>(size);
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) {
    return {};
  }
  const int length = checked_length(utf8.size());
  // With an explicit length no terminator is counted: the two bytes of "é" need one wide
  // character.
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int length = checked_length(wide.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer and stores its address through the cast pointer, hence
  // LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are
  // given.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // For an unknown code the buffer stays null and the length 0, which ends as "unknown error".
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return text.empty() ? "unknown error" : to_utf8(text);
}

void throw_system_error(std::string_view context, DWORD code) {
  throw std::runtime_error(std::string(context) + ": " + system_message(code));
}

void check_hresult(HRESULT result, std::string_view step) {
  // Success codes other than S_OK, such as S_FALSE, pass too.
  if (FAILED(result)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(std::string(step) + " failed, HRESULT " + code + ": " +
                             system_message(static_cast<DWORD>(result)));
  }
}

}  // namespace tessaloon::platform

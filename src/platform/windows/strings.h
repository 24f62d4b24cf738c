#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tessaloon::platform {

// UTF-8 <-> UTF-16 for the wide Win32 calls; invalid input becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// The system's text for a Win32 error code or an HRESULT, in UTF-8, without the line end.
std::string system_message(DWORD code);

// Throws std::runtime_error "<context>: <system_message(code)>".
[[noreturn]] void throw_system_error(std::string_view context, DWORD code);

// Throws std::runtime_error "<step> failed, HRESULT 0x<code>: <system_message>" when result is a
// failure.
void check_hresult(HRESULT result, std::string_view step);

}  // namespace tessaloon::platform

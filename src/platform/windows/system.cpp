#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/system.h"
#include "platform/windows/strings.h"
#include "platform/windows/system.h"

namespace tessaloon::platform {

namespace {

// Whether the C runtime's stream already leads somewhere (a console, a file or a pipe).
bool stream_connected(FILE* stream) {
  const int descriptor = _fileno(stream);
  return descriptor >= 0 && _get_osfhandle(descriptor) >= 0;
}

}  // namespace

const std::string_view LINE_END = "\r\n";

const SourceText AUTOSTART_SWITCH_TEXT = USER_TEXT("Settings", "Запускать вместе с Windows");

std::filesystem::path environment_path(std::string_view name) {
  const wchar_t* value = _wgetenv(to_wide(name).c_str());
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(std::wstring(value));
}

std::filesystem::path home_dir() {
  std::filesystem::path home = environment_path("USERPROFILE");
  if (!home.empty()) {
    return home;
  }
  wchar_t* profile = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile);
  if (SUCCEEDED(result)) {
    home = std::wstring(profile);
  }
  CoTaskMemFree(profile);
  if (FAILED(result)) {
    throw_system_error("cannot find the user's profile folder", static_cast<DWORD>(result));
  }
  return home;
}

std::filesystem::path module_file_name(HMODULE module, std::size_t initial_capacity) {
  std::wstring buffer(std::max<std::size_t>(initial_capacity, 1), L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) {
      throw_system_error("cannot find the program's own path", GetLastError());
    }
    if (length < size) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // truncated: the path is longer than the buffer
  }
}

std::filesystem::path executable_path() {
  return module_file_name(nullptr, MAX_PATH);
}

void init_console() {
  // A GUI program has no standard output unless it was redirected; then it borrows the console
  // of the program that started it, if there is one.
  const bool out_connected = stream_connected(stdout);
  const bool err_connected = stream_connected(stderr);
  if ((!out_connected || !err_connected) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!out_connected && std::freopen("CONOUT$", "w", stdout) != nullptr) {
      std::cout.clear();
    }
    if (!err_connected && std::freopen("CONOUT$", "w", stderr) != nullptr) {
      std::cerr.clear();
    }
  }
  SetConsoleOutputCP(CP_UTF8);
}

// The threads share the process's heap already.
void share_one_heap() {}

}  // namespace tessaloon::platform

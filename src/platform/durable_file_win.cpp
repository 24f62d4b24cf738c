/*
 * Writes a whole text through a Win32 handle and returns normally only once writing, flushing and
 * closing have succeeded; the first failing call's code is carried to the end and thrown.
 */
#include <windows.h>

#include <algorithm>
#include <system_error>

#include "platform/durable_file.h"

namespace tessaloon::platform {

namespace {

// The error of the first failing write, or ERROR_SUCCESS once every byte is written.
DWORD write_all(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    // WriteFile takes a 32-bit length, so a longer text goes in pieces of at most 1 GiB: 2.5 GiB
    // needs three calls.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr)) {
      return GetLastError();
    }
    text.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

}  // namespace

void write_file_to_disk(const std::filesystem::path& file, std::string_view text) {
  // Share mode 0 keeps others from opening the file until the handle closes.
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
  }
  DWORD error = write_all(handle, text);
  if (error == ERROR_SUCCESS && !FlushFileBuffers(handle)) {
    // Saved before CloseHandle, which can overwrite the last error.
    error = GetLastError();
  }
  if (!CloseHandle(handle) && error == ERROR_SUCCESS) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) {
    throw std::system_error(static_cast<int>(error), std::system_category());
  }
}

}  // namespace tessaloon::platform

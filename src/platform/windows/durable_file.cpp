/*
 * Replaces a file by writing the new text under a temporary name in the same folder, flushing it
 * to disk and only then renaming it over the target, so a failed write leaves the old content in
 * place. Reading takes the whole file and tells a missing file, which gives nothing, from other
 * failures, which throw std::system_error. Clean-up finds temporaries by the same name prefix that
 * writing gives them.
 */
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/durable_file.h"

namespace tessaloon::platform {

namespace {

constexpr auto REPLACE_RETRY_INTERVAL = std::chrono::milliseconds(50);
constexpr int REPLACE_ATTEMPTS = 20;

[[noreturn]] void throw_error(DWORD error) {
  throw std::system_error(static_cast<int>(error), std::system_category());
}

// Owns a file handle. Empty is INVALID_HANDLE_VALUE, not null, because that is what CreateFileW
// returns on failure.
class Handle {
 public:
  explicit Handle(HANDLE handle) : _handle(handle) {}
  ~Handle() {
    if (*this) {
      CloseHandle(_handle);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return _handle; }
  explicit operator bool() const { return _handle != INVALID_HANDLE_VALUE; }

  // The error of closing, or ERROR_SUCCESS.
  DWORD close() {
    // Emptied before the call, so the destructor does not close the handle again even when
    // CloseHandle fails.
    const HANDLE handle = std::exchange(_handle, INVALID_HANDLE_VALUE);
    return CloseHandle(handle) ? ERROR_SUCCESS : GetLastError();
  }

 private:
  HANDLE _handle;
};

// The error of the first failing write, or ERROR_SUCCESS once every byte is written.
DWORD write_all(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr)) {
      return GetLastError();
    }
    text.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

// Shared by temporary_name and remove_leftover_temporaries: if the two differed, leftovers would
// not be found.
std::wstring temporary_prefix(const std::filesystem::path& target) {
  return target.filename().wstring() + L".tmp";
}

std::filesystem::path temporary_name(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr wchar_t HEX_DIGITS[] = L"0123456789abcdef";
  std::wstring suffix = L"-";
  // Sixteen digits of four bits use up the 64 random bits, lowest first: bits ending in 0x2f start
  // the suffix with "-f2".
  for (std::uint64_t bits = random(), digit = 0; digit < 16; ++digit, bits >>= 4) {
    suffix += HEX_DIGITS[bits & 0xF];
  }
  // In the target's own folder, since MoveFileExW without MOVEFILE_COPY_ALLOWED cannot move to
  // another volume.
  return target.parent_path() / (temporary_prefix(target) + suffix);
}

// Open without sharing, so that no clean-up of leftovers can delete it while it is written.
std::filesystem::path write_temporary(const std::filesystem::path& target, std::string_view text) {
  while (true) {
    const std::filesystem::path name = temporary_name(target);
    // CREATE_NEW refuses an existing name, so no other file is overwritten; a clash just draws a
    // new name.
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) {
        continue;
      }
      throw_error(error);
    }
    DWORD error = write_all(file.get(), text);
    // Flushed before the rename; otherwise a power cut could leave the target's name on data that
    // never reached the disk.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file.get())) {
      error = GetLastError();
    }
    const DWORD close_error = file.close();
    // The first error wins over a later one from closing. The file is closed by now, as
    // DeleteFileW would fail on a handle open without sharing.
    error = error != ERROR_SUCCESS ? error : close_error;
    if (error != ERROR_SUCCESS) {
      DeleteFileW(name.c_str());
      throw_error(error);
    }
    return name;
  }
}

// Another program's open handle (an editor, a virus scanner, an indexer) refuses the rename for
// as long as it has the file open; such handles are mostly short-lived.
DWORD move_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    // Only these two errors can pass with waiting; others return at once, and the last attempt
    // returns without another pause.
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        attempt == REPLACE_ATTEMPTS) {
      return error;
    }
    std::this_thread::sleep_for(REPLACE_RETRY_INTERVAL);
  }
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& file) {
  const Handle handle(CreateFileW(file.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return std::nullopt;
    }
    throw_error(error);
  }
  // Device names such as NUL open successfully too, but are no disk files.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    throw_error(ERROR_INVALID_FUNCTION);
  }
  std::string bytes;
  char buffer[16384];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
      throw_error(GetLastError());
    }
    // A successful read of zero bytes is the end of the file, so an empty file gives an empty
    // string, not nothing.
    if (got == 0) {
      return bytes;
    }
    bytes.append(buffer, got);
  }
}

// Windows keeps permissions in the folder's inherited access lists, which the new file gets too.
void replace_file(const std::filesystem::path& target, std::string_view text,
                  const std::filesystem::path&) {
  const std::filesystem::path temporary = write_temporary(target, text);
  const DWORD error = move_over(temporary, target);
  if (error != ERROR_SUCCESS) {
    DeleteFileW(temporary.c_str());
    throw_error(error);
  }
}

// Best effort: a failed listing ends the loop and a failed deletion is passed over, both without
// an error to the caller.
void remove_leftover_temporaries(const std::filesystem::path& target) {
  const std::wstring prefix = temporary_prefix(target);
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator(target.parent_path(), error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::error_code kind_error;
    if (entry->path().filename().wstring().starts_with(prefix) &&
        !entry->is_directory(kind_error)) {
      // One still being written is open without sharing, so this fails for it.
      DeleteFileW(entry->path().c_str());
    }
  }
}

}  // namespace tessaloon::platform

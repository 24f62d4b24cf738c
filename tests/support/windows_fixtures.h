/*
 * Supplies Windows tests with scoped changes to the environment and the file system, a check for
 * Wine and a registry reader. The two classes do their work in the constructor and undo it in the
 * destructor, so each must live as long as the test relies on it. The two functions only look and
 * change nothing.
 */
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaloon::test {

// Sets (or, with nullopt, removes) a variable of the C runtime's environment; restores it after.
class ScopedWideEnvironment {
 public:
  // The old value is copied before set() runs, because the pointer from _wgetenv may not survive a
  // change to the environment.
  ScopedWideEnvironment(const wchar_t* name, std::optional<std::wstring> value) : _name(name) {
    if (const wchar_t* old = _wgetenv(name)) {
      _old = old;
    }
    set(value);
  }
  // A copy would restore the old value a second time, perhaps in the middle of another scope.
  ScopedWideEnvironment(const ScopedWideEnvironment&) = delete;
  ScopedWideEnvironment& operator=(const ScopedWideEnvironment&) = delete;
  ~ScopedWideEnvironment() { set(_old); }

 private:
  void set(const std::optional<std::wstring>& value) {
    // An empty value and nullopt therefore have the same effect: the variable is gone.
    _wputenv_s(_name.c_str(), value ? value->c_str() : L"");  // "" removes it
  }

  std::wstring _name;
  // Stays nullopt when the variable did not exist, so the destructor removes it again.
  std::optional<std::wstring> _old;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    // Process id and tick count separate runs, and the serial separates folders made within one
    // tick: two in a row may end in -98765-0 and -98765-1.
    _path = std::filesystem::path(base) /
            (L"tessaloon-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(_serial++));
    std::filesystem::create_directories(_path);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& path() const { return _path; }

 private:
  static inline int _serial = 0;
  std::filesystem::path _path;
};

// Wine's ntdll exports this extra function, and Windows' own does not.
inline bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The type and data of a registry value, or nullopt when it is not there.
struct RegistryValue {
  DWORD type = 0;
  // Filled for string types only; other types leave it empty.
  std::wstring text;
};

// Calls RegGetValueW twice, first for the size and then for the data. A failure of either gives
// nullopt.
inline std::optional<RegistryValue> read_registry_value(HKEY root, const std::wstring& key,
                                                        const std::wstring& name) {
  DWORD type = 0;
  DWORD bytes = 0;
  // RRF_NOEXPAND returns a REG_EXPAND_SZ as stored, with its %NAME% parts intact.
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                   &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The extra character also covers an odd byte count: 3 bytes give 1 + 1 characters, room for 4
  // bytes.
  std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(),
                   &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // Cuts the terminator and the spare room: "ab" is stored in 6 bytes, read into 4 characters
    // and trimmed to 2.
    data.resize(wcsnlen(data.c_str(), data.size()));
  } else {
    data.clear();
  }
  return RegistryValue{type, data};
}

}  // namespace tessaloon::test

#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaloon::platform {

// An open registry key, closed when the object goes. Failures throw std::runtime_error with the
// system's message.
class RegistryKey {
 public:
  // Opens an existing key; never creates one.
  static RegistryKey open(HKEY root, const std::wstring& path, REGSAM access);
  // Opens an existing key; nothing when there is none.
  static std::optional<RegistryKey> open_if_present(HKEY root, const std::wstring& path,
                                                    REGSAM access);
  // Opens the key, creating it and its missing parents first.
  static RegistryKey create(HKEY root, const std::wstring& path, REGSAM access);

  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&&) = delete;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  // A text value (REG_SZ, or REG_EXPAND_SZ for one with %VARIABLES%), replacing one of that name
  // whatever its type.
  void set_string(const std::wstring& name, const std::wstring& data, DWORD type = REG_SZ);
  // A value that is not there is no failure.
  void delete_value(const std::wstring& name);
  // A value's type and data; nothing when there is no such value.
  struct Value {
    DWORD type;
    std::vector<BYTE> data;
  };
  std::optional<Value> get_value(const std::wstring& name) const;
  // The names of its subkeys.
  std::vector<std::wstring> subkeys() const;

 private:
  RegistryKey(HKEY key, std::string description);

  HKEY _key;
  std::string _description;  // the key's full name, for the failure texts
};

}  // namespace tessaloon::platform

/*
 * Wraps the Win32 registry calls so that each open handle has one owner and unexpected failures
 * become exceptions. The static functions obtain a handle and give it to the private constructor
 * together with a readable name of the key. The other members work through that handle and put the
 * name into their failure texts. A move leaves the source with a null handle, so after it the
 * source may only be destroyed.
 */
#include "platform/windows/registry_key.h"

#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/windows/strings.h"

namespace tessaloon::platform {

namespace {

std::string describe(HKEY root, const std::wstring& path) {
  // Only HKEY_CURRENT_USER is spelled out; under another root the text is the bare path.
  const std::string root_name = root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER\\" : "";
  return root_name + to_utf8(path);
}

}  // namespace

RegistryKey RegistryKey::open(HKEY root, const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, access, &key);
  if (status != ERROR_SUCCESS) {
    throw_system_error("cannot open " + describe(root, path), static_cast<DWORD>(status));
  }
  return RegistryKey(key, describe(root, path));
}

std::optional<RegistryKey> RegistryKey::open_if_present(HKEY root, const std::wstring& path,
                                                        REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, access, &key);
  // Only a missing key counts as absent: a key that exists but denies the access still throws.
  if (status == ERROR_FILE_NOT_FOUND) {
    return std::nullopt;
  }
  if (status != ERROR_SUCCESS) {
    throw_system_error("cannot open " + describe(root, path), static_cast<DWORD>(status));
  }
  return RegistryKey(key, describe(root, path));
}

RegistryKey RegistryKey::create(HKEY root, const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  // The disposition is not asked for, so a caller cannot tell a new key from one that existed.
  const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         access, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    throw_system_error("cannot create " + describe(root, path), static_cast<DWORD>(status));
  }
  return RegistryKey(key, describe(root, path));
}

RegistryKey::RegistryKey(HKEY key, std::string description)
    : _key(key), _description(std::move(description)) {}

// Nulling the source's handle keeps its destructor from closing the key a second time.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : _key(std::exchange(other._key, nullptr)), _description(std::move(other._description)) {}

RegistryKey::~RegistryKey() {
  if (_key != nullptr) {
    RegCloseKey(_key);
  }
}

void RegistryKey::set_string(const std::wstring& name, const std::wstring& data, DWORD type) {
  // The size is in bytes: "ab" takes (2 + 1) * 2 = 6.
  const std::size_t bytes = (data.size() + 1) * sizeof(wchar_t);  // with the terminator
  // Must come before the cast to DWORD below, which would silently cut a larger size.
  if (bytes > std::numeric_limits<DWORD>::max()) {
    throw std::length_error("registry value too long");
  }
  const LSTATUS status =
      RegSetValueExW(_key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(bytes));
  if (status != ERROR_SUCCESS) {
    throw_system_error("cannot set " + _description + "\\" + to_utf8(name),
                       static_cast<DWORD>(status));
  }
}

void RegistryKey::delete_value(const std::wstring& name) {
  const LSTATUS status = RegDeleteValueW(_key, name.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    throw_system_error("cannot delete " + _description + "\\" + to_utf8(name),
                       static_cast<DWORD>(status));
  }
}

std::optional<RegistryKey::Value> RegistryKey::get_value(const std::wstring& name) const {
  Value value{REG_NONE, {}};
  // The value may grow between the two calls.
  for (LSTATUS status = ERROR_MORE_DATA; status == ERROR_MORE_DATA;) {
    // If the value grows from 10 to 20 bytes after this size query, the read reports
    // ERROR_MORE_DATA and the loop asks for the size afresh.
    DWORD size = 0;
    status = RegQueryValueExW(_key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
      value.data.resize(size);
      status = RegQueryValueExW(_key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
      // Drops the unused tail when the value shrank between the calls.
      value.data.resize(size);
    }
    // Covers both calls, so a value deleted between them also counts as absent.
    if (status == ERROR_FILE_NOT_FOUND) {
      return std::nullopt;
    }
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
      throw_system_error("cannot read " + _description + "\\" + to_utf8(name),
                         static_cast<DWORD>(status));
    }
  }
  return value;
}

std::vector<std::wstring> RegistryKey::subkeys() const {
  std::vector<std::wstring> names;
  wchar_t name[256];  // a key's name has at most 255 characters
  for (DWORD index = 0;; ++index) {
    // Goes in as the buffer's capacity and comes back as the name's length without the terminator,
    // so it is set anew for each index.
    DWORD length = static_cast<DWORD>(std::size(name));
    const LSTATUS status =
        RegEnumKeyExW(_key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
      return names;
    if (status != ERROR_SUCCESS)
      throw_system_error("cannot list the keys of " + _description, static_cast<DWORD>(status));
    names.emplace_back(name, length);
  }
}

}  // namespace tessaloon::platform

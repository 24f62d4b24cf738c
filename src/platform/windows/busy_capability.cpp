#include <cstring>
#include <string>

#include "platform/windows/busy.h"
#include "platform/windows/registry_key.h"

namespace tessaloon::platform {

namespace {

constexpr std::uint64_t FILETIME_TICKS_PER_SECOND = 10'000'000;
// A crashed program leaves its start without a stop: one this old is no call.
constexpr std::uint64_t STALE_AFTER = 3 * 60 * 60 * FILETIME_TICKS_PER_SECOND;

std::uint64_t filetime_value(const RegistryKey& app, const wchar_t* name) {
  const std::optional<RegistryKey::Value> value = app.get_value(name);
  std::uint64_t moment = 0;
  if (value && value->type == REG_QWORD && value->data.size() == sizeof moment)
    std::memcpy(&moment, value->data.data(), sizeof moment);
  return moment;
}

bool uses_it_now(const RegistryKey& app, std::uint64_t now) {
  const std::uint64_t start = filetime_value(app, L"LastUsedTimeStart");
  return start != 0 && filetime_value(app, L"LastUsedTimeStop") == 0 && now < start + STALE_AFTER;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether an app recorded as a subkey of path, other than the one named passed_over, uses the
// device now. An app's key that goes while it is read counts as not using it.
bool an_app_uses_it(HKEY root, const std::wstring& path, const std::wstring& passed_over,
                    std::uint64_t now) {
  const std::optional<RegistryKey> apps = RegistryKey::open_if_present(root, path, KEY_READ);
  if (!apps)
    return false;
  for (const std::wstring& name : apps->subkeys()) {
    if (same_name(name, passed_over))
      continue;
    const std::optional<RegistryKey> app =
        RegistryKey::open_if_present(root, path + L"\\" + name, KEY_READ);
    if (app && uses_it_now(*app, now))
      return true;
  }
  return false;
}

}  // namespace

std::optional<bool> capability_in_use(HKEY root, const std::wstring& store,
                                      const std::wstring& own_executable, std::uint64_t now) {
  if (!RegistryKey::open_if_present(root, store, KEY_READ))
    return std::nullopt;
  std::wstring own_name = own_executable;
  for (wchar_t& c : own_name) {
    if (c == L'\\')
      c = L'#';
  }
  return an_app_uses_it(root, store, L"NonPackaged", now) ||
         an_app_uses_it(root, store + L"\\NonPackaged", own_name, now);
}

}  // namespace tessaloon::platform

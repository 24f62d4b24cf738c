/*
 * Lists the probes that tell whether the user is busy on Windows, each a name, a check and a
 * reason. The checks ask the system when they are called, not when the list is built. They draw on
 * the shell's notification state, the quiet-hours profile and the record of camera and microphone
 * use. The shell and quiet-hours checks return nullopt when the system gives no answer, which
 * keeps "unknown" apart from "not busy".
 */
#include "platform/windows/busy.h"

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace tessaloon::platform {

namespace {

// WNF_SHEL_QUIETHOURS_ACTIVE_PROFILE_CHANGED.
constexpr std::uint64_t QUIET_HOURS_PROFILE = 0x0D83063EA3BF1C75;

// Not declared by mingw-w64; looked up in ntdll at run time.
using NtQueryWnfStateData = LONG(NTAPI*)(const std::uint64_t* state_name, const void* type_id,
                                         const void* explicit_scope, ULONG* change_stamp,
                                         void* buffer, ULONG* buffer_size);

// One shell state of the several the shell's one answer tells apart.
BusySignal shell_says(std::string_view name, ShellState wanted, BusyReason reason) {
  // The wanted state is captured by value because the check outlives this call. Each signal made
  // here queries the shell for itself, so two of them may see different moments.
  return {name,
          [wanted]() -> std::optional<bool> {
            QUERY_USER_NOTIFICATION_STATE state{};
            if (FAILED(SHQueryUserNotificationState(&state)))
              return std::nullopt;
            return shell_state_of(static_cast<int>(state)) == wanted;
          },
          reason};
}

std::uint64_t filetime_now() {
  // The time comes as two 32-bit halves, joined here into one count of 100-nanosecond steps since
  // 1601, in UTC.
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The system's own record of which apps use the camera or the microphone.
BusySignal device_in_use(std::string_view name, const wchar_t* capability) {
  // The registry key and this program's own path are worked out once and stored in the check; the
  // current time is read anew at each call. Camera and microphone share one reason.
  return {name,
          [store = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\"
                                L"CapabilityAccessManager\\ConsentStore\\") +
                   capability,
           own = executable_path().wstring()] {
            return capability_in_use(HKEY_CURRENT_USER, store, own, filetime_now());
          },
          IN_A_CALL};
}

}  // namespace

// Each shell state maps to one result, so a single answer can satisfy only one of the wanted
// states. Values not named here, including ones a later Windows may add, count as free.
ShellState shell_state_of(int state) {
  switch (state) {
    case QUNS_BUSY:
    case QUNS_RUNNING_D3D_FULL_SCREEN:
      return ShellState::full_screen;
    case QUNS_PRESENTATION_MODE:
      return ShellState::presentation;
    case QUNS_NOT_PRESENT:
      return ShellState::nobody_there;
    default:
      return ShellState::free;
  }
}

std::optional<bool> focus_assist_on() {
  // Takes no reference on the module, so there is nothing to release.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto query =
      ntdll != nullptr ? reinterpret_cast<NtQueryWnfStateData>(
                             reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryWnfStateData")))
                       : nullptr;
  if (query == nullptr)
    return std::nullopt;
  ULONG stamp = 0;
  DWORD profile = 0;
  // Goes in as the buffer's capacity and comes back as the size of the data; anything but a full
  // DWORD is treated as unknown. A negative status means the query failed.
  ULONG size = sizeof profile;
  if (query(&QUIET_HOURS_PROFILE, nullptr, nullptr, &stamp, &profile, &size) < 0 ||
      size != sizeof profile)
    return std::nullopt;
  // Any other profile is a definite no, not an unknown.
  return profile == 1 || profile == 2;
}

// Nobody there comes first: reminders are then not held but left to the absence rules.
std::vector<BusySignal> busy_signals() {
  return {
      shell_says("shell-not-present", ShellState::nobody_there, NOBODY_THERE),
      {"focus-assist", focus_assist_on, DO_NOT_DISTURB},
      shell_says("shell-presentation", ShellState::presentation, PRESENTATION),
      device_in_use("webcam", L"webcam"),
      device_in_use("microphone", L"microphone"),
      shell_says("shell-full-screen", ShellState::full_screen, FULL_SCREEN),
  };
}

}  // namespace tessaloon::platform

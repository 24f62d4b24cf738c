/*
 * Finds out from Windows whether the user should be left undisturbed, joining the shell's
 * notification state with the Focus Assist profile. make_busy_source wraps ask_shell in an
 * AnswerWithin with a deadline of half a second, and each call of the source asks through it. When
 * no answer comes back, the caller gets a default BusyState, the same as for a notification state
 * that from_notification_state does not list.
 */
#include "platform/windows/busy.h"

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/answer_within.h"

namespace tessaloon::platform {

namespace {

constexpr auto SOURCE_DEADLINE = std::chrono::milliseconds(500);

// WNF_SHEL_QUIETHOURS_ACTIVE_PROFILE_CHANGED.
constexpr std::uint64_t QUIET_HOURS_PROFILE = 0x0D83063EA3BF1C75;

// Not declared by mingw-w64; looked up in ntdll at run time.
using NtQueryWnfStateData = LONG(NTAPI*)(const std::uint64_t* state_name, const void* type_id,
                                         const void* explicit_scope, ULONG* change_stamp,
                                         void* buffer, ULONG* buffer_size);

std::optional<BusyState> ask_shell() {
  QUERY_USER_NOTIFICATION_STATE state{};
  if (FAILED(SHQueryUserNotificationState(&state)))
    return std::nullopt;
  BusyState busy = from_notification_state(static_cast<int>(state));
  // Tests whether the profile is known, not whether it is on: a known "off" is written too, while
  // an unknown one leaves the flag as it was.
  if (const std::optional<bool> focus = focus_assist_on())
    busy.do_not_disturb = *focus;
  return busy;
}

}  // namespace

BusyState from_notification_state(int state) {
  BusyState busy;
  switch (state) {
    case QUNS_BUSY:
    case QUNS_RUNNING_D3D_FULL_SCREEN:
      busy.full_screen = true;
      break;
    case QUNS_PRESENTATION_MODE:
      busy.presentation = true;
      break;
    case QUNS_NOT_PRESENT:
      busy.away = true;
      break;
    default:
      break;
  }
  return busy;
}

std::optional<bool> focus_assist_on() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // The lookup can fail, and focus_assist_on then answers "unknown" instead of "off". Going
  // through void* keeps compilers from warning about the cast between function types.
  const auto query =
      ntdll != nullptr ? reinterpret_cast<NtQueryWnfStateData>(
                             reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryWnfStateData")))
                       : nullptr;
  if (query == nullptr)
    return std::nullopt;
  ULONG stamp = 0;
  DWORD profile = 0;
  ULONG size = sizeof profile;
  // A negative status is a failure. size goes in as the buffer's capacity and comes back as the
  // length of the data, so a state of another length counts as unknown instead of being read as
  // profile 0.
  if (query(&QUIET_HOURS_PROFILE, nullptr, nullptr, &stamp, &profile, &size) < 0 ||
      size != sizeof profile)
    return std::nullopt;
  return profile == 1 || profile == 2;
}

BusySource make_busy_source() {
  // Copies of the returned callable share this one object, which lives until the last of them
  // goes.
  auto shell = std::make_shared<AnswerWithin<BusyState>>(ask_shell, SOURCE_DEADLINE);
  return [shell] { return shell->ask().value_or(BusyState{}); };
}

}  // namespace tessaloon::platform

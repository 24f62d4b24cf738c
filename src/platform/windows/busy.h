#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/busy.h"

namespace tessaloon::platform {

// What the shell's notification state says of the person at the screen.
enum class ShellState { free, full_screen, presentation, nobody_there };

// From QUERY_USER_NOTIFICATION_STATE as a number. Quiet time (a new account's first hour) and an
// app in front (the Start menu) are free.
ShellState shell_state_of(int state);

// Focus Assist's profile from its notification-state value: 1 (priority only) and 2 (alarms only)
// are busy. Nothing where ntdll has no NtQueryWnfStateData (Wine) or the value cannot be read.
std::optional<bool> focus_assist_on();

// Whether an app other than own_executable uses the device whose consent store is root\store
// (CapabilityAccessManager\ConsentStore\webcam or \microphone): a packaged app's key directly
// below it, a desktop app's under NonPackaged named by its path with # for \, each with
// LastUsedTimeStart set and LastUsedTimeStop 0; a start older than three hours is a stale entry.
// now: a FILETIME. Nothing when there is no such store.
std::optional<bool> capability_in_use(HKEY root, const std::wstring& store,
                                      const std::wstring& own_executable, std::uint64_t now);

}  // namespace tessaloon::platform

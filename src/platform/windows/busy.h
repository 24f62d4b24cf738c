#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>

#include "platform/busy.h"

namespace tessaloon::platform {

// What the shell's notification state says; QUERY_USER_NOTIFICATION_STATE as a number. Quiet
// time (a new account's first hour) and an app in front (the Start menu) are not busy.
BusyState from_notification_state(int state);

// Focus Assist's profile from its notification-state value: 1 (priority only) and 2 (alarms only)
// are busy. Nothing where ntdll has no NtQueryWnfStateData (Wine) or the value cannot be read.
std::optional<bool> focus_assist_on();

}  // namespace tessaloon::platform

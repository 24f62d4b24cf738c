#pragma once

#include <windows.h>

namespace tessaloon::platform {

// TOAST_ACTIVATOR_CLSID as the GUID that COM takes.
const GUID& toast_activator_clsid();

// HKEY_CURRENT_USER\Software\Classes\CLSID\{TOAST_ACTIVATOR_CLSID}\LocalServer32 set to
// "<this executable>" -ToastActivated, so Windows starts the program for an answer when no copy
// serves them. Throws std::runtime_error on failure.
void register_toast_activator();

}  // namespace tessaloon::platform

#pragma once

#include <filesystem>
#include <string>

namespace tessaloon::platform {

// The per-user identity of an unpackaged program that Windows shows on its toasts:
// HKEY_CURRENT_USER\Software\Classes\AppUserModelId\<app_id> with DisplayName <app_id>, IconUri
// <icon> (removed when icon is empty) and CustomActivator {TOAST_ACTIVATOR_CLSID}, the activator's
// class (register_toast_activator), and the process's explicit AppUserModelID.
// show_toast registers it before its first toast. Throws std::runtime_error on failure.
void register_app_identity(const std::string& app_id, const std::filesystem::path& icon);

}  // namespace tessaloon::platform

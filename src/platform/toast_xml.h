#pragma once

#include <filesystem>
#include <string>

#include "platform/toast.h"

namespace tessaloon::platform {

// The toast's content document (ToastGeneric: title, message, the icon as the app logo when
// there is one, the duration; for a reminder that can be answered, the body's launch arguments and
// a button per action, each activating the program in the foreground with arguments that name the
// reminder and the action). Every text is escaped, so none can change the structure.
std::string toast_xml(const ToastRequest& request);

// The file: URI of an absolute path, percent-encoded (UTF-8) outside the unreserved characters.
std::string file_uri(const std::filesystem::path& path);

}  // namespace tessaloon::platform

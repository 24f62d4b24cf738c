#pragma once

#include <filesystem>
#include <string>

#include "platform/toast.h"

namespace tessaloon::platform {

// The toast's content document (ToastGeneric: title, message, the icon as the app logo when
// there is one, the duration). Every text is escaped, so none can change the structure.
std::string toast_xml(const ToastRequest& request);

// The file: URI of an absolute path, percent-encoded (UTF-8) outside the unreserved characters.
std::string file_uri(const std::filesystem::path& path);

}  // namespace tessaloon::platform

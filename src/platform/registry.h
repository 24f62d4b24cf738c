#pragma once

#include <memory>
#include <string_view>

namespace tessaloon::platform {

inline constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Whether the system starts a user's programs at log-on from the Run key; where it does not, an
// XDG autostart entry does.
extern const bool RUN_KEY_STARTS_PROGRAMS;

// The per-user Run key, opened for setting values only; closed when the object goes.
class RunKey {
 public:
  virtual ~RunKey() = default;
  // Sets a REG_SZ value, replacing one of that name whatever its type. Throws on failure.
  virtual void set_string(std::string_view name, std::string_view utf8_data) = 0;
  // Deletes a value; one that is not there is no failure. Throws on any other failure.
  virtual void delete_value(std::string_view name) = 0;
};

// Opens HKEY_CURRENT_USER\<RUN_KEY> with KEY_SET_VALUE, never creating it. Throws
// std::runtime_error with the system's message on failure. Null on a system without a registry.
std::unique_ptr<RunKey> open_run_key();

}  // namespace tessaloon::platform

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaloon::platform {

inline constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Explorer's start-up manager (Task Manager's "Startup" tab) keeps a Run value switched off.
inline constexpr std::string_view STARTUP_APPROVED_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Whether the system starts a user's programs at log-on from the Run key; where it does not, an
// XDG autostart entry does.
extern const bool RUN_KEY_STARTS_PROGRAMS;

// The per-user Run key, opened for reading and setting values; closed when the object goes.
class RunKey {
 public:
  virtual ~RunKey() = default;
  // Sets a REG_SZ value, replacing one of that name whatever its type. Throws on failure.
  virtual void set_string(std::string_view name, std::string_view utf8_data) = 0;
  // Deletes a value; one that is not there is no failure. Throws on any other failure.
  virtual void delete_value(std::string_view name) = 0;
  // The data of a REG_SZ value; nothing when there is none or it has another type. Throws on any
  // other failure.
  virtual std::optional<std::string> get_string(std::string_view name) = 0;
  // Whether the start-up manager has switched the value off. Throws on failure.
  virtual bool switched_off_at_startup(std::string_view name) = 0;
  // Forgets the start-up manager's choice for the value. Throws on failure.
  virtual void clear_startup_choice(std::string_view name) = 0;
};

// Opens HKEY_CURRENT_USER\<RUN_KEY> to read and set values, never creating it. Throws
// std::runtime_error with the system's message on failure. Null on a system without a registry.
std::unique_ptr<RunKey> open_run_key();

}  // namespace tessaloon::platform

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::platform {

// The readers of this system's busy signals (busy.cpp lists them), each in a file of its own.

// Whether the window the X display's window manager names active is full screen; one of this
// process's own windows never counts. Nothing without a display or a window manager's answer.
std::optional<bool> x11_full_screen_in_front(unsigned own_pid);

// Whether a process of user uid other than own_pid holds a camera (/dev/video*) open, as
// proc_root/<pid>/fd tells; a process whose descriptors may not be read is skipped. Nothing when
// proc_root cannot be read.
std::optional<bool> camera_held_open(const std::filesystem::path& proc_root, unsigned own_pid,
                                     unsigned uid);

// Whether a capture stream of an ALSA card runs (PipeWire and PulseAudio open them too): a
// proc_root/asound/card*/pcm*c/sub*/status saying "state: RUNNING". Nothing without ALSA.
std::optional<bool> capture_running(const std::filesystem::path& proc_root);

// A desktop's do-not-disturb, kept as a setting that one method call of a running service reads.
struct BusSetting {
  const char* service;
  const char* path;
  const char* interface;
  const char* method;
  std::string group;  // the method's two arguments: where the setting lies, and its name
  std::string key;
  bool busy_when;  // the value that means do-not-disturb
};

// Whether the setting means do-not-disturb; nothing when its service does not run or answer.
std::optional<bool> bus_setting_busy(sdbus::IConnection& bus, const BusSetting& setting);

}  // namespace tessaloon::platform

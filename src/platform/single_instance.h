#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/reminder_answer.h"
#include "texts.h"

namespace tessaloon::platform {

// What a later copy asks of the copy that holds the settings folder: to open one of its windows,
// to pause or resume as the tray's items do, to tell its state, or to take the answer to a toast
// that the system started the later copy to hand over.
enum class Window { settings, library, statistics };
struct OpenWindow {
  Window window = Window::settings;
  bool operator==(const OpenWindow&) const = default;
};
// The tray's four pause items: 30 minutes, an hour, the rest of the day, "На паузе" set on.
enum class PauseLength { half_hour, hour, rest_of_day, lasting };
struct Pause {
  PauseLength length = PauseLength::lasting;
  bool operator==(const Pause&) const = default;
};
// Ends a timed pause and clears "На паузе".
struct Resume {
  bool operator==(const Resume&) const = default;
};
// What the tooltip says, or with json one JSON object.
struct StatusQuery {
  bool json = false;
  bool operator==(const StatusQuery&) const = default;
};
using InstanceRequest = std::variant<OpenWindow, ReminderAnswer, Pause, Resume, StatusQuery>;

// The word that names a window or a pause, in a request's text and on the command line.
std::optional<Window> window_of_word(std::string_view word);
std::optional<PauseLength> pause_of_word(std::string_view word);

// A request as it travels between copies: one line of text, without its end. An answer names the
// reminder and the action as the toast's button did, so only done and snoozed can travel.
std::string request_text(const InstanceRequest& request);
// The request a text names; none for any other text.
std::optional<InstanceRequest> request_of_text(std::string_view text);
// The longest text a request can take, with room to spare.
inline constexpr std::size_t REQUEST_TEXT_LIMIT = 128;
// The longest answer a copy gives, one line without its end.
inline constexpr std::size_t ANSWER_TEXT_LIMIT = 4096 - 1;

// An answer of several lines travels as one, each line end a tab (no line the program writes
// holds one).
std::string joined_answer(const std::vector<std::string>& lines);
// The lines of a joined answer, each with its end.
std::string answer_lines(std::string_view answer);

// Counts a request that was refused (too long, not one of ours, another user's) and says so on
// standard error at the first and at every doubling, so that a flood costs a few lines, in the
// language localized gives.
void count_refused_request(const Translate& localized);

// What standard error says, with the reason, of a request whose serving failed.
inline constexpr SourceText REQUEST_FAILED =
    USER_TEXT("Instance", "Не удалось выполнить просьбу другой копии программы");

// How the serving thread's event loop is told of a descriptor: it calls on_ready there whenever
// descriptor is readable, for as long as the claim lives.
using WatchReadable = std::function<void(int descriptor, std::function<void()> on_ready)>;

// This copy's hold on a settings folder: while it lives, no other copy gets one.
class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;

  // From now on each later copy's request runs on_request on the calling thread and is then
  // answered with its line (cut to ANSWER_TEXT_LIMIT), without ever blocking that thread: on
  // Windows through its message loop, elsewhere through a descriptor handed to watch for its event
  // loop.
  virtual void serve_requests(std::function<std::string(const InstanceRequest&)> on_request,
                              const WatchReadable& watch) = 0;
};

// Claims folder (an existing folder) for this copy; nothing when another copy holds it. What the
// claim says on standard error is in the language localized gives.
std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder,
                                                     Translate localized = as_written);

// Hands request to the copy that holds folder; its answer, or none when no answer came within
// timeout.
std::optional<std::string> ask_running_copy(const std::filesystem::path& folder,
                                            const InstanceRequest& request,
                                            std::chrono::milliseconds timeout);

// "Tessaloon-" and a hash of the folder's canonical path: the name every copy on it agrees on.
std::string instance_name(const std::filesystem::path& folder);

}  // namespace tessaloon::platform

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::test {

// One Notify call as the server received it.
struct NotifyCall {
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, sdbus::Variant> hints;
  std::int32_t expire_timeout = 0;
  std::string sender;  // the caller's unique name
};

// Plays org.freedesktop.Notifications on the session bus. An answering server records every
// Notify as it comes and replies to each call after answer_after; a silent one owns the name but
// never reads a message. Waits give up after half a minute.
class NotificationServer {
 public:
  enum class Mode { answering, silent };
  explicit NotificationServer(std::vector<std::string> capabilities, Mode mode = Mode::answering,
                              std::chrono::milliseconds answer_after = {});
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  // The next Notify call; throws when none comes.
  NotifyCall wait_for_call();
  // The signals a server sends of the notification with that id (the nth Notify call's, from 1).
  void invoke_action(std::uint32_t id, const std::string& key);
  void close(std::uint32_t id, std::uint32_t reason);
  std::size_t calls_so_far();
  std::size_t capability_asks();

 private:
  const std::vector<std::string> _capabilities;
  const Mode _mode;
  const std::chrono::milliseconds _answer_after;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<NotifyCall> _calls;
  std::size_t _taken = 0;
  std::size_t _capability_asks = 0;
  std::unique_ptr<sdbus::IConnection> _connection;
  std::unique_ptr<sdbus::IObject> _object;
};

// Lines a diagnostic sink was given, from any thread.
class HeardLines {
 public:
  void add(const std::string& line);
  // Waits until at least count lines came; throws when they do not.
  std::vector<std::string> wait_for(std::size_t count);
  std::vector<std::string> so_far();

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::string> _lines;
};

}  // namespace tessaloon::test

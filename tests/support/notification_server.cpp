/*
 * Answers D-Bus calls on the connection's event loop thread while the test waits on its own. The
 * Notify handler appends each call under the mutex and wakes the waiter, and wait_for_call hands
 * the calls out in order of arrival. Signals go the other way, from the test to the program's
 * connection. The collected diagnostic lines use the same pattern of lock, append and notify.
 */
#include "support/notification_server.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace tessaloon::test {

namespace {

// Long enough for a sanitized build on a loaded machine; only a wait that fails takes it.
constexpr auto PATIENCE = std::chrono::seconds(30);
// Serves as both the bus name and the interface of every method and signal here.
constexpr const char* SERVICE = "org.freedesktop.Notifications";

}  // namespace

NotificationServer::NotificationServer(std::vector<std::string> capabilities, Mode mode,
                                       std::chrono::milliseconds answer_after)
    : _capabilities(std::move(capabilities)),
      _mode(mode),
      _answer_after(answer_after),
      _connection(sdbus::createSessionBusConnection()) {
  // In silent mode _object stays null and no loop runs, so invoke_action and close need an
  // answering server.
  if (_mode == Mode::answering) {
    _object = sdbus::createObject(*_connection, "/org/freedesktop/Notifications");
    _object->registerMethod("GetCapabilities").onInterface(SERVICE).implementedAs([this] {
      {
        std::lock_guard lock(_mutex);
        ++_capability_asks;
      }
      // Sleeps without the mutex, so the test can still read the counters. It does hold up the
      // loop thread: with a delay of 100 ms, two calls sent together take about 200 ms.
      std::this_thread::sleep_for(_answer_after);
      return _capabilities;
    });
    _object->registerMethod("Notify").onInterface(SERVICE).implementedAs(
        [this](const std::string& app_name, std::uint32_t replaces_id, const std::string& app_icon,
               const std::string& summary, const std::string& body,
               const std::vector<std::string>& actions,
               const std::map<std::string, sdbus::Variant>& hints, std::int32_t expire_timeout) {
          std::uint32_t id = 0;
          {
            std::lock_guard lock(_mutex);
            _calls.push_back({app_name, replaces_id, app_icon, summary, body, actions, hints,
                              expire_timeout,
                              _object->getCurrentlyProcessedMessage()->getSender()});
            // The size after appending is the id, so the first call gets 1. A second call with
            // replaces_id 1 still gets 2.
            id = static_cast<std::uint32_t>(_calls.size());
            _changed.notify_all();
          }
          // The waiter is already awake, so a test may see the call before its sender has the id.
          std::this_thread::sleep_for(_answer_after);
          return id;
        });
    _object->registerSignal("ActionInvoked")
        .onInterface(SERVICE)
        .withParameters<std::uint32_t, std::string>();
    _object->registerSignal("NotificationClosed")
        .onInterface(SERVICE)
        .withParameters<std::uint32_t, std::uint32_t>();
    // Must follow all the registrations, which it puts into effect.
    _object->finishRegistration();
    _connection->enterEventLoopAsync();
  }
  // The name comes last, so no call reaches a server that cannot take it yet.
  _connection->requestName(SERVICE);
}

// The loop stops first, so no handler is running when the members it uses are destroyed.
NotificationServer::~NotificationServer() {
  if (_mode == Mode::answering) {
    _connection->leaveEventLoop();
  }
  _connection->releaseName(SERVICE);
}

NotifyCall NotificationServer::wait_for_call() {
  std::unique_lock lock(_mutex);
  // Compares with _taken, so a call that came before the wait counts too.
  if (!_changed.wait_for(lock, PATIENCE, [this] { return _calls.size() > _taken; })) {
    throw std::runtime_error("no Notify call came");
  }
  return _calls[_taken++];
}

void NotificationServer::invoke_action(std::uint32_t id, const std::string& key) {
  _object->emitSignal("ActionInvoked").onInterface(SERVICE).withArguments(id, key);
}

void NotificationServer::close(std::uint32_t id, std::uint32_t reason) {
  _object->emitSignal("NotificationClosed").onInterface(SERVICE).withArguments(id, reason);
}

// Includes calls already handed out: after three calls and one wait_for_call it still gives 3.
std::size_t NotificationServer::calls_so_far() {
  std::lock_guard lock(_mutex);
  return _calls.size();
}

std::size_t NotificationServer::capability_asks() {
  std::lock_guard lock(_mutex);
  return _capability_asks;
}

void HeardLines::add(const std::string& line) {
  std::lock_guard lock(_mutex);
  _lines.push_back(line);
  _changed.notify_all();
}

// Gives every line so far and removes none, so waiting for 2 when 3 have come returns all 3.
std::vector<std::string> HeardLines::wait_for(std::size_t count) {
  std::unique_lock lock(_mutex);
  if (!_changed.wait_for(lock, PATIENCE, [&] { return _lines.size() >= count; })) {
    throw std::runtime_error("fewer lines came than awaited");
  }
  return _lines;
}

std::vector<std::string> HeardLines::so_far() {
  std::lock_guard lock(_mutex);
  return _lines;
}

}  // namespace tessaloon::test

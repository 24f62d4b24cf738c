// Placeholder until the StatusNotifierItem backend lands.
#include <condition_variable>
#include <mutex>

#include "platform/tray_icon.h"

namespace tessaloon::platform {

namespace {
// Shows nothing: run() only parks its thread until stop() sets the flag, which both touch under
// the mutex.
class PlaceholderTray : public TrayIcon {
 public:
  void run() override {
    std::unique_lock lock(_mutex);
    // Testing the flag lets a stop() that came before run() count and ignores spurious wake-ups.
    // The flag is never reset, so a later run() returns at once.
    _cv.wait(lock, [this] { return _stopped; });
  }
  void update_menu() override {}
  void stop() override {
    std::lock_guard lock(_mutex);
    _stopped = true;
    _cv.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _cv;
  bool _stopped = false;
};
}  // namespace

std::shared_ptr<TrayIcon> make_tray_icon(TrayIconSpec) {
  return std::make_shared<PlaceholderTray>();
}

}  // namespace tessaloon::platform

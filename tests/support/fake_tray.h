#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/tray_icon.h"

namespace tessaloon::test {

// Stands in for the tray: keeps the menu it was given, so a test clicks it as a user would, and
// counts the status updates it is told of (from any thread).
class FakeTray : public platform::TrayIcon {
 public:
  explicit FakeTray(platform::TrayIconSpec given, bool failing_stop = false)
      : definition(std::move(given)), _failing_stop(failing_stop) {}
  void run() override {}
  void update_menu() override {}
  void update_status() override { ++status_updates; }
  void stop() override {
    if (_failing_stop) {
      throw std::runtime_error("the tray host is gone");
    }
  }

  void click(const std::string& label) {
    for (platform::TrayMenuEntry& entry : definition.menu) {
      if (entry.label == label) {
        entry.action(*this);
        return;
      }
    }
    ADD_FAILURE() << "no menu entry " << label;
  }

  platform::TrayIconSpec definition;
  std::atomic<int> status_updates{0};

 private:
  bool _failing_stop;
};

}  // namespace tessaloon::test

#pragma once

#include <cstdint>
#include <optional>

#include "platform/click_spacing.h"
#include "platform/reminder_answer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "texts.h"

namespace tessaloon::platform {

class TrayIcon;

// One size of the tray picture: width * height pixels, each 0xAARRGGBB, not premultiplied,
// rows from the top.
struct TrayImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

struct TrayMenuEntry {
  enum class Kind { item, checkable, separator };
  Kind kind = Kind::item;
  std::string label;
  std::function<void(TrayIcon&)> action;  // runs on the thread inside run()
  std::function<bool()> checked;       // checkable only: read whenever the menu is shown or rebuilt
  std::function<bool()> visible = {};  // read likewise; none: always shown
};

constexpr std::chrono::milliseconds DEFAULT_BALLOON_DEADLINE = std::chrono::seconds(12);

struct TrayIconSpec {
  std::string id;
  std::vector<TrayImage> images;
  std::string title;
  std::vector<TrayMenuEntry> menu;
  // The system asks the program to end (Windows: WM_CLOSE to the icon's window, as installers
  // and taskkill send it); runs on the thread inside run().
  std::function<void()> close_requested{};
  // The tooltip's lines below the title; none: the title alone. Read on the thread inside run()
  // when the system shows the tooltip, and by update_status() on its caller's thread.
  std::function<std::vector<std::string>()> tooltip = {};
  // Whether the picture shows greyed; read like the tooltip.
  std::function<bool()> greyed = {};
  // The system clock was set (Linux: a timerfd the kernel cancels; Windows: WM_TIMECHANGE); runs
  // on the thread inside run().
  std::function<void()> clock_changed = {};
  // A balloon that answers a reminder was clicked, which counts as done; runs on the thread inside
  // run().
  AnswerSink balloon_answered = {};
  // A balloon shown replaces the one on screen, so each waits for the shell to report the one
  // before gone; a shell that reports nothing gets this long per balloon (Windows).
  std::chrono::milliseconds balloon_deadline = DEFAULT_BALLOON_DEADLINE;
  // The tray's time, by which a flood of one item's clicks acts once per CLICK_SPACING.
  TrayClock clock = std::chrono::steady_clock::now;
  // The lines the tray says itself, in the run's language; from any thread.
  Translate localized = as_written;
};

// The picture greyed: each pixel's brightness in grey, its alpha kept.
std::vector<TrayImage> greyed_images(const std::vector<TrayImage>& images);

// A notification-area icon with its context menu. Actions and check-state callbacks run only on
// the thread inside run(); clicks of an item closer together than CLICK_SPACING act once. An
// exception from an action is written to standard error and the loop goes on. Without a tray host
// or a desktop bus the icon is absent and run() still blocks.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Shows the icon and serves it until stop(); blocks the calling thread.
  virtual void run() = 0;
  // Makes the menu read every check state anew. Safe from the thread inside run().
  virtual void update_menu() = 0;
  // From any thread: reads the tooltip and the greyed state again and shows what changed.
  virtual void update_status() = 0;
  // From any thread, also before run() or more than once: ends run() and takes the icon away.
  // May throw.
  virtual void stop() = 0;
  // From any thread, never waiting: a notification balloon from the icon with its picture.
  // Trays without balloons show nothing; balloons come one after another, none dropped. A balloon
  // that answers a reminder tells a click on it to the definition's balloon_answered.
  virtual void show_balloon(const std::string& /*title*/, const std::string& /*message*/,
                            std::optional<std::uint64_t> /*answers*/ = std::nullopt) {}
  // From any thread, once a while after start: says on standard error when no tray host has taken
  // the icon so far, in the language that localized gives. Systems whose tray is always there say
  // nothing.
  virtual void report_missing_host(const Translate& /*localized*/) {}
};

std::shared_ptr<TrayIcon> make_tray_icon(TrayIconSpec definition);

}  // namespace tessaloon::platform

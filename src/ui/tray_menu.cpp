#include "ui/tray_menu.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <QColor>
#include <QString>

#include "platform/console.h"
#include "reminders/status_text.h"
#include "ui/pausing.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

using platform::TrayIcon;
using platform::TrayImage;
using platform::TrayMenuEntry;

constexpr int FALLBACK_IMAGE_SIZE = 64;

// Converting first makes each pixel one 32-bit ARGB value, so a row can be read as QRgb. Rows are
// copied one at a time because a scan line may be padded at its end; the result is width * height
// pixels without gaps, top row first.
TrayImage to_tray_image(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  TrayImage tray{argb.width(), argb.height(), {}};
  tray.argb.reserve(static_cast<std::size_t>(argb.width()) * argb.height());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    tray.argb.insert(tray.argb.end(), row, row + argb.width());
  }
  return tray;
}

std::vector<TrayImage> read_shown_images(const std::filesystem::path& icon_file) {
  std::vector<TrayImage> images;
  for (const QImage& image : read_images(icon_file)) {
    images.push_back(to_tray_image(image));
  }
  return images;
}

TrayMenuEntry posting(const SourceText& label, std::shared_ptr<CommandQueue> cmd_queue,
                      Command command) {
  TrayMenuEntry entry;
  entry.label = translated_text(label);
  entry.action = [cmd_queue = std::move(cmd_queue), command](TrayIcon&) {
    cmd_queue->post(command);
  };
  return entry;
}

// The menu always shows the record's state: after a failed save that is the flipped value,
// which the scheduler follows, while the file keeps the old one.
TrayMenuEntry pause_toggle(std::shared_ptr<const Pausing> pausing) {
  TrayMenuEntry entry;
  entry.kind = TrayMenuEntry::Kind::checkable;
  entry.label = translated_text(USER_TEXT("Tray", "На паузе"));
  entry.checked = [pausing] { return pausing->lasting(); };
  entry.action = [pausing](TrayIcon& icon) {
    pausing->toggle_lasting();
    icon.update_menu();
  };
  return entry;
}

// An item acting on the timed pause; the menu follows, for "Возобновить" shows only while one runs.
TrayMenuEntry timed_pause_item(const SourceText& label, std::function<void()> act) {
  TrayMenuEntry entry;
  entry.label = translated_text(label);
  entry.action = [act = std::move(act)](TrayIcon& icon) {
    act();
    icon.update_menu();
  };
  return entry;
}

}  // namespace

std::vector<TrayImage> load_tray_images(const std::filesystem::path& icon_file) {
  // With an error code the check returns false instead of throwing, so a path that cannot be
  // examined gets the green square too. A file that exists but cannot be decoded still throws,
  // from read_images.
  std::error_code unknown;
  if (std::filesystem::exists(icon_file, unknown)) {
    return read_shown_images(icon_file);
  }
  QImage square(FALLBACK_IMAGE_SIZE, FALLBACK_IMAGE_SIZE, QImage::Format_RGB32);
  square.fill(QColor("green"));
  return {to_tray_image(square)};
}

std::vector<TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                           std::shared_ptr<CommandQueue> cmd_queue,
                                           std::shared_ptr<Scheduler> scheduler,
                                           ReminderSink notify, std::string app_name) {
  const auto pausing = std::make_shared<const Pausing>(std::move(cfg), scheduler, std::move(notify),
                                                       std::move(app_name));
  const auto pausing_for = [pausing](platform::PauseLength length) {
    return [pausing, length] { pausing->pause(length); };
  };
  TrayMenuEntry resume = timed_pause_item(USER_TEXT("Tray", "Возобновить"),
                                          [scheduler] { scheduler->end_timed_pause(); });
  resume.visible = [scheduler] { return scheduler->timed_pause().has_value(); };
  TrayMenuEntry separator;
  separator.kind = TrayMenuEntry::Kind::separator;
  return {posting(USER_TEXT("Tray", "Открыть настройки"), cmd_queue, Command::open_settings),
          posting(USER_TEXT("Tray", "Библиотека упражнений"), cmd_queue, Command::open_library),
          posting(USER_TEXT("Tray", "Статистика"), cmd_queue, Command::open_statistics),
          pause_toggle(pausing),
          timed_pause_item(USER_TEXT("Tray", "Пауза на 30 минут"),
                           pausing_for(platform::PauseLength::half_hour)),
          timed_pause_item(USER_TEXT("Tray", "Пауза на 1 час"),
                           pausing_for(platform::PauseLength::hour)),
          timed_pause_item(USER_TEXT("Tray", "Пауза до конца дня"),
                           pausing_for(platform::PauseLength::rest_of_day)),
          resume,
          separator,
          posting(USER_TEXT("Tray", "Выход"), cmd_queue, Command::exit)};
}

std::function<std::vector<std::string>()> tray_tooltip(std::shared_ptr<Scheduler> scheduler) {
  return [scheduler] { return status_lines(scheduler->status(), translated_text); };
}

std::function<bool()> tray_greyed(std::shared_ptr<Scheduler> scheduler) {
  return [scheduler] {
    // One snapshot serves the three tests, so they speak of the same moment. Being outside working
    // hours greys the picture just as the two pauses do.
    const SchedulerStatus status = scheduler->status();
    return status.paused || status.timed_pause.has_value() || status.off_hours.has_value();
  };
}

}  // namespace tessaloon

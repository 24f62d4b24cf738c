#include "ui/tray_menu.h"

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <QColor>
#include <QImageReader>
#include <QString>

#include "platform/console.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

using platform::TrayIcon;
using platform::TrayImage;
using platform::TrayMenuEntry;

constexpr int FALLBACK_IMAGE_SIZE = 64;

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

std::runtime_error unreadable(const std::filesystem::path& icon_file, const QString& reason) {
  return std::runtime_error(
      ("cannot read the icon file " + path_to_qstring(icon_file) + " as an image: " + reason)
          .toStdString());
}

std::vector<TrayImage> read_every_image(const std::filesystem::path& icon_file) {
  QImageReader reader(path_to_qstring(icon_file));
  reader.setDecideFormatFromContent(true);
  const int count = reader.imageCount();
  std::vector<TrayImage> images;
  for (int index = 0; index == 0 || index < count; ++index) {
    if (index > 0 && !reader.jumpToImage(index)) {
      throw unreadable(icon_file, reader.errorString());
    }
    const QImage image = reader.read();
    if (image.isNull()) {
      throw unreadable(icon_file, reader.errorString());
    }
    images.push_back(to_tray_image(image));
  }
  return images;
}

TrayMenuEntry posting(std::string label, std::shared_ptr<CommandQueue> cmd_queue, Command command) {
  TrayMenuEntry entry;
  entry.label = std::move(label);
  entry.action = [cmd_queue = std::move(cmd_queue), command](TrayIcon&) {
    cmd_queue->post(command);
  };
  return entry;
}

// The menu always shows the record's state: after a failed save that is the flipped value,
// which the scheduler follows, while the file keeps the old one.
TrayMenuEntry pause_toggle(std::shared_ptr<SharedConfig> cfg, ReminderSink notify,
                           std::string app_name) {
  TrayMenuEntry entry;
  entry.kind = TrayMenuEntry::Kind::checkable;
  entry.label = "На паузе";
  entry.checked = [cfg] { return is_paused(cfg->read().cfg); };
  entry.action = [cfg, notify = std::move(notify), app_name = std::move(app_name)](TrayIcon& icon) {
    std::optional<std::string> failure;
    try {
      cfg->update([](Config& record) { record["paused"] = !is_paused(record); });
    } catch (const SaveError& error) {
      platform::write_lines(std::cerr, std::string("Pausing: ") + error.what() + "\n");
      failure = error.reason();
    }
    icon.update_menu();
    if (failure) {
      notify(app_name, save_failure_text(*failure));
    }
  };
  return entry;
}

}  // namespace

std::vector<TrayImage> load_tray_images(const std::filesystem::path& icon_file) {
  std::error_code unknown;
  if (std::filesystem::exists(icon_file, unknown)) {
    return read_every_image(icon_file);
  }
  QImage square(FALLBACK_IMAGE_SIZE, FALLBACK_IMAGE_SIZE, QImage::Format_RGB32);
  square.fill(QColor("green"));
  return {to_tray_image(square)};
}

std::vector<TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                           std::shared_ptr<CommandQueue> cmd_queue,
                                           ReminderSink notify, std::string app_name) {
  TrayMenuEntry separator;
  separator.kind = TrayMenuEntry::Kind::separator;
  return {posting("Открыть настройки", cmd_queue, Command::open_settings),
          posting("Библиотека упражнений", cmd_queue, Command::open_library),
          pause_toggle(std::move(cfg), std::move(notify), std::move(app_name)), separator,
          posting("Выход", cmd_queue, Command::exit)};
}

}  // namespace tessaloon

/*
 * Shows a Reminder through one of four channels: a text line, a toast, a desktop notification or a
 * tray balloon. Each channel is a Display hidden in the unnamed namespace and reached through its
 * factory function, so callers know only the interface. A channel's show() passes title and
 * message on, with the answerable id wherever the channel is not the console, and reports whether
 * there was somewhere to show them. The icon and picture helpers fall back to an empty value when
 * nothing fits.
 */
#include "delivery/display.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/console.h"

namespace tessaloon {

namespace {

class ConsoleDisplay final : public Display {
 public:
  explicit ConsoleDisplay(std::ostream& out) : _out(out) {}
  DisplayTraits traits() const override {
    return {"console", Showing::beside, ShownOn::any_thread};
  }
  bool show(const Reminder& reminder) override {
    platform::write_lines(
        _out, reminder.console_mark + "[" + reminder.title + "] " + reminder.message + "\n");
    return true;
  }

 private:
  std::ostream& _out;
};

class ToastDisplay final : public Display {
 public:
  ToastDisplay(std::string app_id, std::filesystem::path icon, ToastShower show)
      : _app_id(std::move(app_id)), _icon(std::move(icon)), _show(std::move(show)) {}
  // The one display here that shows alone; the other three appear beside each other.
  DisplayTraits traits() const override { return {"toast", Showing::alone, ShownOn::any_thread}; }
  bool show(const Reminder& reminder) override {
    // The icon file is looked for at each showing, so one that appears or vanishes between two
    // toasts is respected. Failure leaves here only as an exception, from the icon test or from
    // the shower, hence the plain true below.
    _show({_app_id, reminder.title, reminder.message, toast_icon(_icon), "short",
           answerable_id(reminder), reminder.action_labels});
    return true;
  }

 private:
  std::string _app_id;
  std::filesystem::path _icon;
  ToastShower _show;
};

class DesktopDisplay final : public Display {
 public:
  DesktopDisplay(std::shared_ptr<platform::DesktopNotifier> notifier, UnshownSink unshown)
      : _notifier(std::move(notifier)), _unshown(std::move(unshown)) {}
  DisplayTraits traits() const override {
    return {"notification", Showing::beside, ShownOn::any_thread};
  }
  bool show(const Reminder& reminder) override {
    platform::DesktopNotice notice{reminder.title, reminder.message, answerable_id(reminder),
                                   reminder.action_labels};
    // The callback owns copies of the sink and the reminder, because it may run on the notifier's
    // thread after show() has returned and the caller's reminder, or this display, has gone.
    if (_unshown)
      notice.unshown = [unshown = _unshown, reminder] { unshown(reminder); };
    return _notifier->post(notice);
  }

 private:
  std::shared_ptr<platform::DesktopNotifier> _notifier;
  UnshownSink _unshown;
};

class BalloonDisplay final : public Display {
 public:
  explicit BalloonDisplay(std::weak_ptr<platform::TrayIcon> icon) : _icon(std::move(icon)) {}
  DisplayTraits traits() const override {
    return {"balloon", Showing::beside, ShownOn::any_thread};
  }
  bool show(const Reminder& reminder) override {
    // Locking once keeps the icon alive for the whole call; asking first and locking later could
    // lose it in between.
    const auto icon = _icon.lock();
    if (icon) {
      // Only the id goes along: unlike the toast and the desktop notice, a balloon is given no
      // action labels.
      icon->show_balloon(reminder.title, reminder.message, answerable_id(reminder));
    }
    return icon != nullptr;
  }

 private:
  std::weak_ptr<platform::TrayIcon> _icon;
};

// The desktop's notification service wants an absolute icon path, or none.
std::filesystem::path absolute_or_none(const std::filesystem::path& file) {
  // The error_code overloads turn a failed lookup into "no icon" instead of an exception, unlike
  // toast_icon.
  std::error_code unknown;
  if (!std::filesystem::exists(file, unknown)) {
    return {};
  }
  const std::filesystem::path absolute = std::filesystem::absolute(file, unknown);
  return unknown ? std::filesystem::path() : absolute;
}

// The largest size up to what a notification shows, else the smallest.
platform::TrayImage notification_picture(const std::vector<platform::TrayImage>& images) {
  constexpr int LARGEST = 64;
  // Widths that fit rank by size; wider ones count as negative, so they lose to any that fits and
  // the narrowest of them ranks highest. Of 16, 48 and 128 the ranks are 16, 48 and -128, so 48
  // wins; of 128 and 256 alone, 128 wins.
  const auto preference = [](const platform::TrayImage& image) {
    return image.width <= LARGEST ? image.width : -image.width;
  };
  const auto best =
      std::max_element(images.begin(), images.end(),
                       [&](const auto& a, const auto& b) { return preference(a) < preference(b); });
  // An empty list makes max_element return end(), which must not be dereferenced; a default image
  // stands in.
  return best != images.end() ? *best : platform::TrayImage{};
}

}  // namespace

std::filesystem::path toast_icon(const std::filesystem::path& icon) {
  return std::filesystem::exists(icon) ? icon : std::filesystem::path();
}

std::shared_ptr<Display> console_display(std::ostream& out) {
  return std::make_shared<ConsoleDisplay>(out);
}

std::shared_ptr<Display> toast_display(std::string app_id, std::filesystem::path icon,
                                       ToastShower show) {
  return std::make_shared<ToastDisplay>(std::move(app_id), std::move(icon), std::move(show));
}

std::shared_ptr<Display> desktop_display(std::shared_ptr<platform::DesktopNotifier> notifier,
                                         UnshownSink unshown) {
  return std::make_shared<DesktopDisplay>(std::move(notifier), std::move(unshown));
}

std::shared_ptr<Display> balloon_display(std::weak_ptr<platform::TrayIcon> icon) {
  return std::make_shared<BalloonDisplay>(std::move(icon));
}

platform::DesktopIdentity desktop_identity(std::string app_name, const std::filesystem::path& icon,
                                           std::string desktop_entry,
                                           const std::vector<platform::TrayImage>& pictures) {
  return {std::move(app_name), absolute_or_none(icon), std::move(desktop_entry),
          notification_picture(pictures)};
}

}  // namespace tessaloon

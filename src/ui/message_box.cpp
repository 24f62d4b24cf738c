#include <optional>

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/message_box.h"
#include "ui/window_kit.h"

namespace tessaloon::platform {

namespace {

QString from_utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Platforms that draw where no one looks: a box there would wait for ever.
bool seen(const QString& platform) {
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

void show_error_box(std::string_view title, std::string_view text) noexcept {
  // The application keeps argc and argv for its lifetime.
  static int argc = 1;
  static char name[] = "tessaloon";
  static char* argv[] = {name, nullptr};
  try {
    std::optional<QApplication> own;
    if (QCoreApplication::instance() == nullptr) {
      own.emplace(argc, argv);
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        !seen(QGuiApplication::platformName())) {
      return;
    }
    use_window_face();
    QMessageBox box(QMessageBox::Critical, from_utf8(title), from_utf8(text), QMessageBox::Ok);
    box.exec();
  } catch (...) {
    // The box could not be made: the line on standard error is all there is.
  }
}

}  // namespace tessaloon::platform

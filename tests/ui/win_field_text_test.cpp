#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPointer>

#include "reminders/scheduler.h"
#include "settings/config.h"
#include "settings/plan.h"
#include "ui/interval_field.h"
#include "ui/settings_window.h"

namespace tessaloon {
namespace {

// How many pixels of the box change when its text goes: none means the number is not drawn.
int text_pixels(IntervalSpinBox& box) {
  const QImage with_text = box.grab().toImage();
  const QString text = box.field_text();
  box.set_field_text(QString());
  const QImage without_text = box.grab().toImage();
  box.set_field_text(text);
  int differing = 0;
  for (int y = 0; y < with_text.height(); ++y) {
    for (int x = 0; x < with_text.width(); ++x) {
      differing += with_text.pixel(x, y) != without_text.pixel(x, y) ? 1 : 0;
    }
  }
  return differing;
}

// On the system's own platform, with the fonts it finds there: the numbers must be drawn.
TEST(SettingsWindowOnTheSystem, EveryIntervalFieldShowsItsNumber) {
  ASSERT_EQ(QApplication::platformName(), "windows");
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "tessaloon-field-text" / "config.json";
  auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), file);
  Scheduler scheduler{plan_source(cfg), [] { return 1'000'000.0; }, [](const Reminder&) {}};
  QPointer<QWidget> window = create_settings_window(
      {"Tessaloon", TESSALOON_ICON_FILE}, cfg, scheduler,
      {[] { return false; }, [](bool) { return std::nullopt; }, [](const Reminder&) {}});
  window->show();
  QApplication::processEvents();

  const QList<IntervalSpinBox*> boxes = window->findChildren<IntervalSpinBox*>();
  ASSERT_EQ(boxes.size(), 4);
  for (IntervalSpinBox* box : boxes) {
    ASSERT_FALSE(box->field_text().isEmpty());
    EXPECT_GT(text_pixels(*box), 0) << "\"" << box->field_text().toStdString() << "\" is not drawn";
  }
  delete window.data();
}

}  // namespace
}  // namespace tessaloon

// The system's own platform, whose fonts the offscreen one does not use.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "windows");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRawFont>
#include <QTextLayout>

#include "reminders/scheduler.h"
#include "settings/config.h"
#include "settings/plan.h"
#include "ui/settings_window.h"
#include "ui/window_kit.h"

namespace tessaloon {
namespace {

// How many pixels of the box change when its text goes: none means the text is not drawn.
int text_pixels(QAbstractSpinBox& box) {
  QLineEdit& field = *box.findChild<QLineEdit*>();
  const QImage with_text = box.grab().toImage();
  const QString text = field.text();
  field.setText(QString());
  const QImage without_text = box.grab().toImage();
  field.setText(text);
  int differing = 0;
  for (int y = 0; y < with_text.height(); ++y) {
    for (int x = 0; x < with_text.width(); ++x) {
      differing += with_text.pixel(x, y) != without_text.pixel(x, y) ? 1 : 0;
    }
  }
  return differing;
}

// The faces the system really draws text in with font, as the toolkit lays it out.
std::set<std::string> drawing_faces(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::set<std::string> faces;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    faces.insert(run.rawFont().familyName().toStdString());
  }
  return faces;
}

// On the system's own platform, with the fonts it finds there (under Wine a user's prefix): every
// field's number is drawn, in the one face the window's Russian words are drawn in.
TEST(SettingsWindowOnTheSystem, EveryNumberFieldShowsItsNumberInTheWindowsFace) {
  ASSERT_EQ(QApplication::platformName(), "windows");
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "tessaloon-field-text" / "config.json";
  auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), file);
  Scheduler scheduler{plan_source(cfg), [] { return 1'000'000.0; }, [](const Reminder&) {}};
  QPointer<QWidget> window = create_settings_window(
      {"Tessaloon", TESSALOON_ICON_FILE}, cfg, scheduler,
      {[] { return false; }, [](bool) -> std::optional<std::string> { return std::nullopt; },
       [](const Reminder&) {}});
  window->show();
  QApplication::processEvents();

  const QLabel* words = nullptr;
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    words = label->text() == "каждые" ? label : words;
  }
  ASSERT_NE(words, nullptr);
  const std::set<std::string> window_faces = drawing_faces(words->text(), words->font());
  ASSERT_EQ(window_faces.size(), 1u) << "\"каждые\" is drawn in several faces";
  // Latin words too: "Windows" in the autostart switch.
  for (const QCheckBox* box : window->findChildren<QCheckBox*>()) {
    if (box->text().contains("Windows")) {
      EXPECT_EQ(drawing_faces(box->text(), box->font()), window_faces) << box->text().toStdString();
    }
  }

  // The four intervals and the two ends of the working hours.
  const QList<QAbstractSpinBox*> boxes = window->findChildren<QAbstractSpinBox*>();
  ASSERT_EQ(boxes.size(), 6);
  for (QAbstractSpinBox* box : boxes) {
    const QString text = box->findChild<QLineEdit*>()->text();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GT(text_pixels(*box), 0) << "\"" << text.toStdString() << "\" is not drawn";
    EXPECT_EQ(drawing_faces(text, box->font()), window_faces) << text.toStdString();
  }
  delete window.data();
}

}  // namespace
}  // namespace tessaloon

// The system's own platform, whose fonts the offscreen one does not use, and the font the program
// starts with.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "windows");
  QApplication application(argc, argv);
  tessaloon::use_window_face();
  return RUN_ALL_TESTS();
}

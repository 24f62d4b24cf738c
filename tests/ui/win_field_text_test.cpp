#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRawFont>
#include <QTextLayout>

#include "reminders/categories.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "settings/plan.h"
#include "ui/settings_window.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace tessaloon {
namespace {

// How many pixels of widget change while change is undone.
template <typename Change, typename Undo>
int changed_pixels(QWidget& widget, Change change, Undo undo) {
  const QImage before = widget.grab().toImage();
  change();
  const QImage after = widget.grab().toImage();
  undo();
  int differing = 0;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    }
  }
  return differing;
}

// How many pixels of the box change when its text goes: none means the text is not drawn.
int text_pixels(QAbstractSpinBox& box) {
  QLineEdit& field = *box.findChild<QLineEdit*>();
  const QString text = field.text();
  return changed_pixels(
      box, [&] { field.setText(QString()); }, [&] { field.setText(text); });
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

// The settings window as a run in language shows it, on the system's own platform with the fonts
// it finds there (under Wine a user's prefix).
class SettingsWindowOnTheSystem : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    _catalog.install();
    _window = create_settings_window(
        {"Tessaloon", TESSALOON_ICON_FILE}, _cfg, _scheduler,
        {[] { return false; }, [](bool) -> std::optional<std::string> { return std::nullopt; },
         [](const Reminder&) {}});
    _window->show();
    QApplication::processEvents();
  }

  void TearDown() override { delete _window.data(); }

  QWidget& window() { return *_window; }

 private:
  Catalog _catalog{GetParam()};
  std::shared_ptr<SharedConfig> _cfg =
      std::make_shared<SharedConfig>(DEFAULT_CONFIG(), std::filesystem::temp_directory_path() /
                                                           "tessaloon-field-text" / "config.json");
  Scheduler _scheduler{plan_source(_cfg), [] { return 1'000'000.0; }, [](const Reminder&) {}};
  QPointer<QWidget> _window;
};

// Every field's number is drawn, in the one face the window's words are drawn in.
TEST_P(SettingsWindowOnTheSystem, EveryNumberFieldShowsItsNumberInTheWindowsFace) {
  const QString every = translated(USER_TEXT("Settings", "каждые"));
  const QLabel* words = nullptr;
  for (const QLabel* label : window().findChildren<QLabel*>()) {
    words = label->text() == every ? label : words;
  }
  ASSERT_NE(words, nullptr);
  const std::set<std::string> window_faces = drawing_faces(words->text(), words->font());
  ASSERT_EQ(window_faces.size(), 1u) << every.toStdString() << " is drawn in several faces";
  // Latin words too: "Windows" in the autostart switch.
  for (const QCheckBox* box : window().findChildren<QCheckBox*>()) {
    if (box->text().contains("Windows")) {
      EXPECT_EQ(drawing_faces(box->text(), box->font()), window_faces) << box->text().toStdString();
    }
  }

  // The four intervals and the two ends of the working hours.
  const QList<QAbstractSpinBox*> boxes = window().findChildren<QAbstractSpinBox*>();
  ASSERT_EQ(boxes.size(), 6);
  for (QAbstractSpinBox* box : boxes) {
    const QString text = box->findChild<QLineEdit*>()->text();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GT(text_pixels(*box), 0) << "\"" << text.toStdString() << "\" is not drawn";
    EXPECT_EQ(drawing_faces(text, box->font()), window_faces) << text.toStdString();
  }
}

// Each category's switch draws its name, after its emoji, in the window's face and one line
// high: an emoji face of the system's choice can draw nothing of the line and make it ten lines
// tall.
TEST_P(SettingsWindowOnTheSystem, EveryCategorySwitchShowsItsNameOneLineHigh) {
  const std::set<std::string> the_window_face{window_face().toStdString()};
  const int line_height = QFontMetrics(QApplication::font()).height();
  for (const Category& category : CATEGORIES) {
    const QString name = translated(category.heading);
    QCheckBox* named = nullptr;
    for (QCheckBox* box : window().findChildren<QCheckBox*>()) {
      named = box->text().endsWith(name) ? box : named;
    }
    ASSERT_NE(named, nullptr) << name.toStdString();
    const QString text = named->text();
    EXPECT_EQ(drawing_faces(name, named->font()), the_window_face) << name.toStdString();
    EXPECT_GT(changed_pixels(
                  *named, [&] { named->setText(text.chopped(name.size())); },
                  [&] { named->setText(text); }),
              0)
        << text.toStdString() << ": the name is not drawn";
    EXPECT_LT(named->sizeHint().height(), 2 * line_height) << text.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, SettingsWindowOnTheSystem,
                         ::testing::Values(Language::russian, Language::english),
                         [](const ::testing::TestParamInfo<Language>& language) {
                           return language.param == Language::english ? "English" : "Russian";
                         });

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

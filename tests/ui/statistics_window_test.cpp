#include "ui/statistics_window.h"

#include <filesystem>
#include <memory>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/files.h"

// Painting hands parts of an image to Qt's own thread pool, whose locking lives in uninstrumented
// Qt, where ThreadSanitizer cannot see it. Read only by ThreadSanitizer.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Gui.so\nrace:libQt6Core.so\n";
}

namespace tessaloon {
namespace {

std::vector<QString> label_texts(const QWidget& window) {
  std::vector<QString> texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    texts.push_back(label->text());
  }
  return texts;
}

bool has_text(const QWidget& window, const QString& text) {
  const std::vector<QString> texts = label_texts(window);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class StatisticsWindowTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::vector<DayCount> counts;
  std::vector<HistoryRow> rows;
  std::filesystem::path chosen = dir.path() / "saved.csv";

  std::unique_ptr<QWidget> open() {
    StatisticsSource source;
    source.day_counts = [this] { return counts; };
    source.rows = [this] { return rows; };
    source.enabled_categories = [] { return std::vector<std::string>{"movement", "eye"}; };
    source.today = [] { return std::string("2025-03-30"); };
    source.choose_file = [this](QWidget*) { return QString::fromStdU16String(chosen.u16string()); };
    return std::unique_ptr<QWidget>(create_statistics_window({"Tessaloon", {}}, std::move(source)));
  }
};

TEST_F(StatisticsWindowTest, WithoutHistoryItSaysSo) {
  const auto window = open();
  EXPECT_EQ(window->windowTitle(), "Tessaloon — Статистика");
  EXPECT_TRUE(has_text(*window, "Пока нет данных — напоминания появятся здесь."));
  EXPECT_FALSE(has_text(*window, "Сегодня"));
}

TEST_F(StatisticsWindowTest, ShowsTodayByCategoryTheWeekAndTheStreak) {
  counts = {{"2025-03-28", "movement", 3, 1}, {"2025-03-28", "eye", 2, 1},
            {"2025-03-29", "movement", 4, 2}, {"2025-03-29", "eye", 5, 1},
            {"2025-03-30", "movement", 2, 2}, {"2025-03-30", "eye", 6, 3},
            {"2025-03-30", "water", 1, 0}};
  const auto window = open();
  EXPECT_FALSE(has_text(*window, "Пока нет данных — напоминания появятся здесь."));
  EXPECT_TRUE(has_text(*window, "Сегодня"));
  EXPECT_TRUE(has_text(*window, "показано: 6"));
  EXPECT_TRUE(has_text(*window, "сделано: 3"));
  EXPECT_TRUE(has_text(*window, "Дней подряд, когда сделано всё: 3"));
  const auto widgets = window->findChildren<QWidget*>();
  const auto chart = std::find_if(widgets.begin(), widgets.end(), [](const QWidget* widget) {
    return widget->accessibleName() == "За 7 дней";
  });
  ASSERT_NE(chart, widgets.end());
  // Today's bar: movement all done in its colour at the foot, over nothing pale.
  QImage picture((*chart)->minimumSize(), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  (*chart)->resize(picture.size());
  (*chart)->render(&picture);
  const int today_x = picture.width() * 13 / 14;  // the middle of the seventh slot
  const int foot_y = picture.height() - (*chart)->fontMetrics().height() - 8;
  EXPECT_EQ(picture.pixelColor(today_x, foot_y), QColor(0x2e7d32));
}

TEST_F(StatisticsWindowTest, SavesTheCsvToTheChosenFile) {
  rows = {{1743299999, "2025-03-30", "eye", "a, b", "toast", "done"}};
  const auto window = open();
  auto* save = window->findChild<QPushButton*>();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), "Сохранить в CSV…");
  save->click();
  const std::string text = test::read_bytes(chosen);
  EXPECT_EQ(text,
            "time,local_date,category,item,shown_by,outcome\r\n"
            "2025-03-30T01:59:59Z,2025-03-30,eye,\"a, b\",toast,done\r\n");
}

}  // namespace
}  // namespace tessaloon

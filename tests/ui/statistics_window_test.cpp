#include "ui/statistics_window.h"

#include <atomic>
#include <filesystem>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStyle>
#include <QTreeView>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/qt_tsan.h"

namespace tessaloon {
namespace {

std::vector<QString> label_texts(const QWidget& window) {
  std::vector<QString> texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    texts.push_back(label->text());
  }
  return texts;
}

// Compares whole label texts, and hidden labels count as well.
bool has_text(const QWidget& window, const QString& text) {
  const std::vector<QString> texts = label_texts(window);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Runs the UI thread's events until the condition holds; false after a few seconds.
template <typename Condition>
bool shows(Condition condition) {
  const QDeadlineTimer deadline(5000);
  while (!condition()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

const QString NO_DATA = "Пока нет данных — напоминания появятся здесь.";
const QString BUSY =
    "История сейчас занята другой программой — цифры появятся, когда она освободится.";

class StatisticsWindowTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // What the history gives at each read, the last one again and again.
  std::vector<StatisticsFigures> answers = {{HistoryState::open, {}, 0, true}};
  std::atomic<std::size_t> reads{0};
  // While set, every read gives the first answer: another program holds the history until the
  // test lets it go, however slowly the window gets to look.
  std::atomic<bool> held{false};
  std::vector<HistoryRow> rows;
  HistoryState rows_state = HistoryState::open;
  std::filesystem::path chosen = dir.path() / "saved.csv";
  QString proposed;  // the file the window offered the dialog

  std::unique_ptr<QWidget> open() {
    StatisticsSource source;
    source.figures = [this](const std::string& today, const std::vector<std::string>& enabled) {
      EXPECT_EQ(today, "2025-03-30");
      EXPECT_EQ(enabled, (std::vector<std::string>{"movement", "eye"}));
      const std::size_t read = reads++;
      return held ? answers.front() : answers.at(std::min(read, answers.size() - 1));
    };
    source.each_row = [this](const std::function<void(const HistoryRow&)>& take) {
      std::for_each(rows.begin(), rows.end(), take);
      return rows_state;
    };
    source.enabled_categories = [] { return std::vector<std::string>{"movement", "eye"}; };
    source.today = [] { return std::string("2025-03-30"); };
    source.choose_file = [this](QWidget*, const QString& offered) {
      proposed = offered;
      return chosen_name();
    };
    source.retry_after = std::chrono::milliseconds(1);
    return std::unique_ptr<QWidget>(create_statistics_window({"Tessaloon", {}}, std::move(source)));
  }

  QString chosen_name() const { return QString::fromStdU16String(chosen.u16string()); }

  // Clicks "Сохранить в CSV…" once the window has read its figures.
  static void save(QWidget& window) {
    ASSERT_TRUE(shows([&] { return has_text(window, NO_DATA); }));
    auto* button = window.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Сохранить в CSV…");
    button->click();
  }
};

TEST_F(StatisticsWindowTest, WithoutHistoryItSaysSo) {
  const auto window = open();
  EXPECT_EQ(window->windowTitle(), "Tessaloon — Статистика");
  EXPECT_TRUE(shows([&] { return has_text(*window, NO_DATA); }));
  EXPECT_FALSE(has_text(*window, "Сегодня"));
}

// Another program holds the history: the window says so, never that there is nothing, and shows
// the figures once it is free.
TEST_F(StatisticsWindowTest, WhileTheHistoryIsBusyItSaysSoAndShowsTheFiguresOnceItIsFree) {
  StatisticsFigures busy{HistoryState::busy, {}, 0, true};
  answers = {busy, {HistoryState::open, {{"2025-03-30", "eye", 6, 3}}, 2, false}};
  held = true;
  const auto window = open();
  EXPECT_TRUE(shows([&] { return has_text(*window, BUSY); }));
  EXPECT_FALSE(has_text(*window, NO_DATA));
  EXPECT_TRUE(shows([&] { return reads >= 3; })) << "it does not try again while busy";
  held = false;
  EXPECT_TRUE(shows([&] { return has_text(*window, "Дней подряд, когда сделано всё: 2"); }));
  EXPECT_FALSE(has_text(*window, BUSY));
  EXPECT_TRUE(has_text(*window, "показано: 6"));
  const std::size_t reads_once_free = reads;
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(reads, reads_once_free) << "it goes on reading a history that is free";
}

TEST_F(StatisticsWindowTest, AHistoryThatCannotBeOpenedIsNotTakenForAnEmptyOne) {
  answers = {{HistoryState::off, {}, 0, true}};
  const auto window = open();
  EXPECT_TRUE(shows([&] { return has_text(*window, "История напоминаний недоступна."); }));
  EXPECT_FALSE(has_text(*window, NO_DATA));
}

TEST_F(StatisticsWindowTest, ShowsTodayByCategoryTheWeekAndTheStreak) {
  answers = {{HistoryState::open,
              {{"2025-03-30", "water", 1, 0},
               {"2025-03-30", "movement", 2, 2},
               {"2025-03-30", "eye", 6, 3},
               {"2025-03-29", "movement", 4, 2},
               {"2025-03-29", "eye", 5, 1},
               {"2025-03-28", "movement", 3, 1},
               {"2025-03-28", "eye", 2, 1}},
              3,
              false}};
  const auto window = open();
  ASSERT_TRUE(shows([&] { return has_text(*window, "Сегодня"); }));
  EXPECT_FALSE(has_text(*window, NO_DATA));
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

// The file starts in Documents under today's name, and a spreadsheet takes it for UTF-8.
TEST_F(StatisticsWindowTest, SavesTheCsvWithAByteOrderMarkAndSaysWhere) {
  rows = {{1743299999, "2025-03-30", "eye", "Пальминг, 30 секунд", "toast", "done"}};
  const auto window = open();
  save(*window);
  EXPECT_EQ(proposed, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                          "/tessaloon-history-2025-03-30.csv");
  const std::string bytes = test::read_bytes(chosen);
  EXPECT_EQ(QStringDecoder::encodingForData(QByteArray::fromStdString(bytes)),
            QStringConverter::Utf8)
      << "no byte-order mark";
  EXPECT_EQ(bytes,
            "\xEF\xBB\xBF"
            "time,local_date,category,item,shown_by,outcome\r\n"
            "2025-03-30T01:59:59Z,2025-03-30,eye,\"Пальминг, 30 секунд\",toast,done\r\n");
  EXPECT_TRUE(has_text(*window, "Сохранено: " + QDir::toNativeSeparators(chosen_name())));
}

// A save that fails says why under the button and leaves a file already there as it was.
TEST_F(StatisticsWindowTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    HistoryState state;
    bool folder_missing;
    QString line;  // %1: the file
  };
  const QString NOT_SAVED = "Не удалось сохранить: %1";
  for (const Case& c : {
           Case{"busy history", HistoryState::busy, false,
                "История сейчас занята другой программой; сохраните файл чуть позже."},
           Case{"history unreadable", HistoryState::off, false, NOT_SAVED},
           Case{"no such folder", HistoryState::open, true, NOT_SAVED},
       }) {
    SCOPED_TRACE(c.name);
    rows = {{1743299999, "2025-03-30", "eye", "Пальминг", "toast", "done"}};
    rows_state = c.state;
    chosen = c.folder_missing ? dir.path() / "нет" / "saved.csv" : dir.path() / "saved.csv";
    if (!c.folder_missing) {
      test::write_bytes(chosen, "old");
    }
    const auto window = open();
    save(*window);
    EXPECT_TRUE(
        has_text(*window, QString(c.line).replace("%1", QDir::toNativeSeparators(chosen_name()))));
    EXPECT_EQ(test::read_bytes(chosen), c.folder_missing ? "" : "old");
  }
}

// Qt's own dialog, as a desktop without one of its own shows it: no column cuts what it shows,
// however narrow it starts (Qt's default is narrower than a date with seconds).
TEST_F(StatisticsWindowTest, TheDialogsColumnsHoldWhatTheyShow) {
  // Where the dialog keeps its state between runs, here the test's own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdU16String(dir.path().u16string()));
  test::write_bytes(dir.path() / "tessaloon-history-2025-03-29.csv", "x");
  const QString folder = QString::fromStdU16String(dir.path().u16string());
  const std::unique_ptr<QFileDialog> dialog(
      new_csv_dialog(nullptr, folder + "/tessaloon-history-2025-03-30.csv"));
  auto* details = dialog->findChild<QTreeView*>();
  ASSERT_NE(details, nullptr) << "not Qt's own dialog";
  dialog->setViewMode(QFileDialog::Detail);
  for (int column = 1; column < details->header()->count(); ++column) {
    details->header()->resizeSection(column, 8);
  }
  dialog->show();
  ASSERT_TRUE(shows([&] { return details->model()->rowCount(details->rootIndex()) > 0; }));
  // As the style lays out an item's text: a margin each side, the rest elided where short.
  const int margins = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  for (int column = 1; column < details->header()->count(); ++column) {
    const QString shown =
        details->model()->index(0, column, details->rootIndex()).data().toString();
    SCOPED_TRACE(shown.toStdString());
    EXPECT_TRUE(shows([&] {
      return details->header()->sectionSize(column) >=
             details->fontMetrics().horizontalAdvance(shown) + margins;
    }));
  }
  EXPECT_TRUE(shows([&] { return details->header()->length() <= details->viewport()->width(); }))
      << "the columns run past the dialog's edge";
}

}  // namespace
}  // namespace tessaloon

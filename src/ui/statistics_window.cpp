/*
 * Shows the reminder history as figures and exports it as CSV. The window is built with an empty
 * area; load_figures reads the figures in the background, then puts in a view with today's table,
 * the week chart and the streak, or a note saying why there are none, and tries again later while
 * the history is busy. The save button takes another path: it asks for a file name and streams the
 * rows straight from the source, whatever the area shows. Both paths share one constant
 * StatisticsSource, kept alive by the closures that hold it.
 */
#include "ui/statistics_window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include "history/csv.h"
#include "history/statistics.h"
#include "reminders/categories.h"
#include "reminders/exercises.h"
#include "ui/background.h"
#include "ui/translations.h"

namespace tessaloon {

namespace {

// Sunday first, as std::chrono::weekday counts.
constexpr std::array<SourceText, 7> WEEKDAYS = {
    USER_TEXT("Statistics", "вс"), USER_TEXT("Statistics", "пн"), USER_TEXT("Statistics", "вт"),
    USER_TEXT("Statistics", "ср"), USER_TEXT("Statistics", "чт"), USER_TEXT("Statistics", "пт"),
    USER_TEXT("Statistics", "сб")};

// The chart's heading, and its name for assistive tools.
constexpr SourceText LAST_WEEK = USER_TEXT("Statistics", "За 7 дней");

QColor pale(QColor colour) {
  // 70 of 255 is a little over a quarter opaque, so the background shows through.
  colour.setAlpha(70);
  return colour;
}

QLabel* text_label(const QString& text, const QFont& font) {
  auto* label = new QLabel(text);
  // Plain text keeps Qt from reading markup into a label, such as the one that shows a file path
  // chosen by the user.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  return label;
}

// "пн 12" for 2025-05-12.
QString day_label(const std::string& date) {
  // The parts are cut at fixed places, so the date must be in the form YYYY-MM-DD; a shorter or
  // non-numeric one makes substr or stoi throw. Going through a number also drops the leading
  // zero: "05" becomes 5.
  const int day = std::stoi(date.substr(8, 2));
  const std::chrono::year_month_day ymd{
      std::chrono::year(std::stoi(date.substr(0, 4))),
      std::chrono::month(static_cast<unsigned>(std::stoi(date.substr(5, 2)))),
      std::chrono::day(static_cast<unsigned>(day))};
  // 2025-05-12 is a Monday, encoded as 1, which picks "пн".
  const std::chrono::weekday weekday{std::chrono::sys_days(ymd)};
  return translated(WEEKDAYS.at(weekday.c_encoding())) + " " + QString::number(day);
}

// The last seven days, one bar each, a segment per category: done in full colour over the
// reminders shown in pale.
class WeekChart : public QWidget {
 public:
  WeekChart(std::vector<DayCount> counts, const std::string& today) : _counts(std::move(counts)) {
    // Oldest day first, so that today ends up as the rightmost bar.
    for (int back = DAYS_SHOWN - 1; back >= 0; --back) {
      _dates.push_back(days_before(today, back));
    }
    setMinimumSize(360, 180);
    setAccessibleName(translated(LAST_WEEK));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int label_height = metrics.height() + 4;
    // One label height stays free above the plot for the count over the tallest bar, and one below
    // for the day names.
    const QRectF plot = QRectF(rect()).adjusted(4, label_height, -4, -label_height);
    // At least 1, so that a week without reminders doesn't divide by zero in the unit below.
    const int most = std::max(1, most_shown());
    const double slot = plot.width() / DAYS_SHOWN;
    // Height of one reminder: with a plot 180 high and 9 reminders on the fullest day, 20.
    const double unit = plot.height() / most;
    for (int i = 0; i < DAYS_SHOWN; ++i) {
      // The bar takes the middle 60% of its slot: in a slot 50 wide it starts 10 in and is 30
      // wide.
      const double left = plot.left() + slot * i + slot * 0.2;
      const double width = slot * 0.6;
      // The foot of the next segment; it climbs as the categories are stacked.
      double bottom = plot.bottom();
      int shown = 0;
      int done = 0;
      for (const Category& row : CATEGORIES) {
        const Tally tally = tally_of(_counts, _dates[i], row.key);
        const QColor colour(QRgb{row.colour});
        // Both rectangles stand on the same foot, and the order matters: the full colour goes over
        // the pale one. With 4 shown, 3 done and a unit of 10, the pale one is 40 high and its
        // lower 30 are covered.
        painter.fillRect(QRectF(left, bottom - tally.shown * unit, width, tally.shown * unit),
                         pale(colour));
        painter.fillRect(QRectF(left, bottom - tally.done * unit, width, tally.done * unit),
                         colour);
        // Moves up by what was shown, not by what was done, so the next category starts above the
        // pale part as well.
        bottom -= tally.shown * unit;
        shown += tally.shown;
        done += tally.done;
      }
      const QRectF column(plot.left() + slot * i, 0, slot, height());
      painter.setPen(palette().color(QPalette::WindowText));
      // A day without reminders gets its name but no "0/0". By now bottom is the top of the whole
      // stack, so the count sits right over it.
      if (shown > 0) {
        painter.drawText(QRectF(column.left(), bottom - label_height, slot, label_height),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(done) + "/" + QString::number(shown));
      }
      painter.drawText(QRectF(column.left(), plot.bottom() + 2, slot, label_height),
                       Qt::AlignHCenter | Qt::AlignTop, day_label(_dates[i]));
    }
    // Drawn last, so that the base line lies over the feet of the bars.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  }

 private:
  // The largest sum over the categories in one day, since their segments share one bar; the
  // largest single category would let the stack outgrow the plot.
  int most_shown() const {
    int most = 0;
    for (const std::string& date : _dates) {
      int shown = 0;
      for (const Category& row : CATEGORIES) {
        shown += tally_of(_counts, date, row.key).shown;
      }
      most = std::max(most, shown);
    }
    return most;
  }

  std::vector<DayCount> _counts;
  std::vector<std::string> _dates;
};

// Today's reminders of each category with the share done, each in its colour.
QWidget* today_table(const std::vector<DayCount>& counts, const std::string& today) {
  auto* table = new QWidget();
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  int row = 0;
  for (const Category& category : CATEGORIES) {
    const Tally tally = tally_of(counts, today, category.key);
    const EmojiLed named =
        led_by_emoji(category.icon, "  ", translated(category.heading), segoe_ui(10, false));
    QLabel* title = text_label(named.text, named.font);
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, QColor(QRgb{category.colour}));
    title->setPalette(colours);
    grid->addWidget(title, row, 0);
    grid->addWidget(text_label(translated(USER_TEXT("Statistics", "показано: %1")).arg(tally.shown),
                               segoe_ui(10, false)),
                    row, 1);
    grid->addWidget(text_label(translated(USER_TEXT("Statistics", "сделано: %1")).arg(tally.done),
                               segoe_ui(10, false)),
                    row, 2);
    ++row;
  }
  // The empty fourth column takes the spare width and keeps the other three together at the left.
  grid->setColumnStretch(3, 1);
  return table;
}

// The save dialog's start: the Documents folder, under a name for today.
QString proposed_csv_file(const std::string& today) {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         "/tessaloon-history-" + QString::fromStdString(today) + ".csv";
}

// Streams the rows into the file, which takes their place only once all are written; what went
// wrong in the words of the window, or none.
std::optional<QString> write_csv_file(const QString& name, const StatisticsSource& source) {
  // QSaveFile writes to a temporary file and drops it unless commit is reached, so a return before
  // that leaves an earlier file of this name as it was.
  QSaveFile file(name);
  const auto write = [&file](std::string_view bytes) {
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false.
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  };
  // Stays off when the file can't be opened, which leads to the "could not save" text below.
  HistoryState state = HistoryState::off;
  if (file.open(QIODevice::WriteOnly)) {
    // The mark lets spreadsheet programs recognise the text as UTF-8.
    write(UTF8_BYTE_ORDER_MARK);
    write(CSV_HEADER);
    // One buffer serves the rows in turn, cleared before each, so memory doesn't grow with the
    // history.
    std::string line;
    state = source.each_row([&](const HistoryRow& row) {
      line.clear();
      append_csv_line(line, row);
      write(line);
    });
  }
  if (state == HistoryState::busy) {
    return translated(USER_TEXT(
        "Statistics", "История сейчас занята другой программой; сохраните файл чуть позже."));
  }
  // The state is tested first, so commit is not called when the rows could not be read, and a
  // partial export never replaces a file.
  if (state != HistoryState::open || !file.commit()) {
    return translated(USER_TEXT("Statistics", "Не удалось сохранить: %1"))
        .arg(QDir::toNativeSeparators(name));
  }
  return std::nullopt;
}

// Says under the button where the history went, or why it did not.
void save_csv(QWidget* window, const StatisticsSource& source, QLabel& outcome) {
  const QString name = source.choose_file(window, proposed_csv_file(source.today()));
  // Empty on cancel, and also when the window was deleted while the dialog was open; outcome may
  // be gone then and must not be touched.
  if (name.isEmpty()) {
    return;
  }
  const std::optional<QString> failure = write_csv_file(name, source);
  outcome.setText(failure.value_or(
      translated(USER_TEXT("Statistics", "Сохранено: %1")).arg(QDir::toNativeSeparators(name))));
  outcome.show();
}

// Qt's own dialog sizes its columns for short dates and cuts the longer ones it shows: they take
// the width of what they show, and the dialog grows to show them side by side.
void fit_columns(QFileDialog& dialog) {
  auto* details = dialog.findChild<QTreeView*>();
  if (details == nullptr) {
    return;  // the desktop's own dialog
  }
  QHeaderView* header = details->header();
  // Starts at 1: column 0, with the file names, keeps its own sizing.
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  // Queued: the header tells of one section before it has sized the next.
  QObject::connect(
      header, &QHeaderView::sectionResized, &dialog,
      [&dialog, details](int column) {
        // With columns 700 wide in a viewport of 620, the dialog grows by 80. It is never narrowed
        // here.
        const int missing = details->header()->length() - details->viewport()->width();
        if (column > 0 && missing > 0) {
          dialog.resize(dialog.width() + missing, dialog.height());
        }
      },
      Qt::QueuedConnection);
}

QString choose_in_dialog(QWidget* parent, const QString& proposed) {
  // Held weakly: the exit deletes the window, and the dialog with it, while the dialog is open.
  const QPointer<QFileDialog> dialog = new_csv_dialog(parent, proposed);
  // exec runs an event loop of its own, so the parent can be deleted before it returns.
  const bool chosen = dialog->exec() == QDialog::Accepted;
  if (!dialog) {
    return {};
  }
  // Read before the dialog is deleted; value(0) gives an empty name if nothing is selected.
  const QString name = chosen ? dialog->selectedFiles().value(0) : QString();
  // Otherwise the parent would keep one more hidden dialog after each export until it is deleted
  // itself.
  delete dialog.data();
  return name;
}

void add_heading(QBoxLayout& column, const QString& text) {
  add_with_margins(column, text_label(text, segoe_ui(11, true)), QMargins(0, 12, 0, 6),
                   Placement::left);
}

QLabel* note(const SourceText& text) {
  QLabel* label = text_label(translated(text), segoe_ui(10, false));
  label->setWordWrap(true);
  return label;
}

// What the figures say, or why there are none.
QWidget* figures_view(const StatisticsFigures& figures, const std::string& today) {
  auto* view = new QWidget();
  QBoxLayout* column = new_box(QBoxLayout::TopToBottom, view, QMargins());
  const auto say = [&](const SourceText& text) {
    add_with_margins(*column, note(text), QMargins(0, 16, 0, 16), Placement::left);
  };
  // The state is checked before empty, so that a history that can't be read isn't presented as one
  // without data.
  if (figures.state == HistoryState::busy) {
    say(USER_TEXT("Statistics",
                  "История сейчас занята другой программой — цифры появятся, когда она "
                  "освободится."));
  } else if (figures.state == HistoryState::off) {
    say(USER_TEXT("Statistics", "История напоминаний недоступна."));
  } else if (figures.empty) {
    say(USER_TEXT("Statistics", "Пока нет данных — напоминания появятся здесь."));
  } else {
    add_heading(*column, translated(USER_TEXT("Statistics", "Сегодня")));
    column->addWidget(today_table(figures.week, today));
    add_heading(*column, translated(LAST_WEEK));
    // The stretch of 1 gives the chart the spare height as the window grows.
    column->addWidget(new WeekChart(figures.week, today), 1);
    add_heading(*column, translated(USER_TEXT("Statistics", "Дней подряд, когда сделано всё: %1"))
                             .arg(figures.streak));
  }
  return view;
}

// Reads the figures off the UI thread and puts them in place of the area's view; while the
// history is busy, again after a while.
void load_figures(QWidget* area, const std::shared_ptr<const StatisticsSource>& source) {
  // Taken once, before the background work, so the figures and the view made from them agree on
  // the day even if midnight passes in between.
  const std::string today = source->today();
  const std::vector<std::string> enabled = source->enabled_categories();
  // Two stages: the outer function only reads, and the one it returns does the work on widgets,
  // which Qt allows on the UI thread alone. The reading can still be under way when save_csv calls
  // each_row, so the source has to bear both at once.
  in_background(area, [area, source, today, enabled]() -> std::function<void()> {
    StatisticsFigures figures = source->figures(today, enabled);
    return [area, source, today, figures = std::move(figures)] {
      // On the first load there is no view yet, and deleting the null pointer does nothing.
      // Deleting a widget also takes it out of its layout.
      delete area->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
      area->layout()->addWidget(figures_view(figures, today));
      if (figures.state == HistoryState::busy) {
        // With area as the context, the timer's call is dropped if the area is deleted first.
        QTimer::singleShot(source->retry_after, area,
                           [area, source] { load_figures(area, source); });
      }
    };
  });
}

}  // namespace

QWidget* create_statistics_window(const WindowIdentity& identity, StatisticsSource source) {
  auto* window = new QWidget(nullptr, Qt::Window);
  init_top_level(*window, identity, USER_TEXT("Statistics", "Статистика"));
  QBoxLayout* column = new_box(QBoxLayout::TopToBottom, window, QMargins(16, 8, 16, 16));
  auto* area = new QWidget();
  // The area needs its layout before load_figures, which adds the view through area->layout().
  new_box(QBoxLayout::TopToBottom, area, QMargins());
  column->addWidget(area, 1);
  // Filled in before the source is moved into the shared constant object, where it can't be
  // changed any more; save_csv calls it without a check.
  if (!source.choose_file) {
    source.choose_file = choose_in_dialog;
  }
  const auto shared = std::make_shared<const StatisticsSource>(std::move(source));
  load_figures(area, shared);
  auto* save = new QPushButton(translated(USER_TEXT("Statistics", "Сохранить в CSV…")));
  add_with_margins(*column, save, QMargins(0, 12, 0, 0), Placement::left);
  QLabel* outcome = text_label(QString(), segoe_ui(10, false));
  // Lets the user select and copy the path of the saved file.
  outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outcome->hide();
  add_with_margins(*column, outcome, QMargins(0, 6, 0, 0), Placement::left);
  // The window as context ends the connection with it, so the captured window and label aren't
  // used after their deletion.
  QObject::connect(save, &QPushButton::clicked, window,
                   [window, shared, outcome] { save_csv(window, *shared, *outcome); });
  return window;
}

// The dialog belongs to the parent; a caller that is done with it sooner deletes it, as
// choose_in_dialog does.
QFileDialog* new_csv_dialog(QWidget* parent, const QString& proposed) {
  auto* dialog = new QFileDialog(parent, translated(USER_TEXT("Statistics", "Сохранить в CSV")),
                                 proposed, "CSV (*.csv)");
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  fit_columns(*dialog);
  return dialog;
}

}  // namespace tessaloon

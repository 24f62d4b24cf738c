/*
 * These tests run the settings window against a real shared record, a real scheduler and a file in
 * a temporary folder; the clock, the system's autostart entry and the display behind the Test
 * button are fields and callbacks of the fixture. A test prepares the record and those fields,
 * calls open_window(), edits widgets and clicks, then compares the widgets, the record, the file
 * and the reminders delivered. What the window opens with must be set before open_window(), which
 * reads it. A click returns while the message box it opened is still up, so the test looks at the
 * box and answers it afterwards, through BoxCloser or answer(). Closing the window deletes it by a
 * deferred event, which the tests flush by hand before they look at the pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include "delivery/delivery.h"
#include "platform/registry.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "support/config_files.h"
#include "support/emoji_lead.h"
#include "support/shared_record.h"
#include "ui/interval_field.h"
#include "ui/settings_window.h"

namespace tessaloon {
namespace {

// A display that keeps what it is shown.
class KeptDisplay : public Display {
 public:
  // Keeps a reference, so the vector must outlive the display. The fixture owns the vector and
  // deletes the window, whose callback holds the delivery, before its own fields go.
  explicit KeptDisplay(std::vector<Reminder>& kept) : _kept(kept) {}
  DisplayTraits traits() const override {
    return {"notification", Showing::beside, ShownOn::any_thread};
  }
  bool show(const Reminder& reminder) override {
    _kept.push_back(reminder);
    return true;
  }

 private:
  std::vector<Reminder>& _kept;
};

// Catches what one of the standard streams receives while it lives.
class CapturedStream {
 public:
  explicit CapturedStream(std::ostream& stream) : _stream(stream) {
    // rdbuf() installs the new buffer and returns the old one. This happens in the body because
    // _captured must already be constructed by then.
    _previous = stream.rdbuf(_captured.rdbuf());
  }
  // The old buffer goes back before _captured is destroyed, since a destructor's body runs ahead
  // of its members' destruction. Without this the global stream would go on writing into a dead
  // buffer.
  ~CapturedStream() { _stream.rdbuf(_previous); }
  std::string text() const { return _captured.str(); }

 private:
  std::ostream& _stream;
  std::ostringstream _captured;
  std::streambuf* _previous;
};

// Notes and dismisses (with its OK button) the modal box that is open, if any.
class BoxCloser {
 public:
  // Copies of what the box showed, taken before the click closes it. The owner is kept as a bare
  // pointer to compare with the window.
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    int buttons;
    QWidget* owner;
  };

  // Call it after the click that opens the box. If no message box is modal, nothing is added to
  // seen, so a test's check of the size of seen also proves that a box appeared.
  void dismiss() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    seen.push_back({box->windowTitle(), box->text(), box->icon(),
                    static_cast<int>(box->buttons().size()), box->parentWidget()});
    // Needs a box with an OK button, because button() returns null when there is none. The
    // question about unsaved changes is answered through answer() instead.
    box->button(QMessageBox::Ok)->click();
    // Objects released with deleteLater() wait for an event loop, and no loop runs between a
    // test's statements. Sending the deferred deletions here makes them happen before the next
    // check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::vector<Seen> seen;
};

// Takes the common base class, so check boxes and push buttons can both be passed by building the
// vector from their iterators.
std::vector<std::string> texts_of(const std::vector<QAbstractButton*>& buttons) {
  std::vector<std::string> texts;
  for (const QAbstractButton* button : buttons) {
    texts.push_back(button->text().toStdString());
  }
  return texts;
}

// The fields are initialised in the order they are declared, and later ones use earlier ones: the
// file path needs the temporary folder, the shared record needs the path, and the scheduler needs
// the record. Keep that order when adding fields.
class SettingsWindowTest : public ::testing::Test {
 protected:
  // Creates the folder but not the file, so a test can tell from the file's existence whether Save
  // has written it.
  void SetUp() override { std::filesystem::create_directories(SETTINGS_FILE.parent_path()); }

  // The pointer is null if the window has already deleted itself, and deleting null does nothing.
  // Otherwise the window must go here, while the fields its callbacks use are still alive.
  void TearDown() override { delete window.data(); }

  // A reference into the shared record: writes before open_window() decide what the window shows,
  // and reads after a click see what it stored.
  Config& record() { return test::unlocked_record(*cfg); }

  void open_window() {
    const auto delivery = standard_delivery({"Tessaloon", ""});
    // The Test button delivers through this object and not through the scheduler's callback. Its
    // reminders therefore land in fallback_shown and leave delivered_titles() untouched.
    delivery->add(std::make_shared<KeptDisplay>(fallback_shown));
    // The callbacks, in order, read the autostart entry, change it and deliver a test reminder.
    // The first two look at the fixture's fields at the moment of the call, so a test steers them
    // by setting those fields.
    window = create_settings_window(
        {"Tessaloon", TESSALOON_ICON_FILE}, cfg, scheduler,
        {[this] { return system_autostart; },
         [this](bool enabled) {
           // The call is noted but system_autostart stays as it was, so a window opened after a
           // Save still sees the value the test set.
           autostart_calls.push_back(enabled);
           return autostart_failure;
         },
         [delivery](const Reminder& reminder) { delivery->deliver(reminder); }});
    window->show();
    // Lets the pending show and layout events run, so that positions and sizes are final when a
    // test measures them.
    QApplication::processEvents();
  }

  // Widgets of a kind, top to bottom and then left to right.
  template <typename Widget>
  std::vector<Widget*> in_reading_order() const {
    // findChildren() follows the object tree, which need not match the screen, hence the sort
    // below.
    QList<Widget*> found = window->findChildren<Widget*>();
    std::vector<Widget*> ordered(found.begin(), found.end());
    std::stable_sort(ordered.begin(), ordered.end(), [this](Widget* a, Widget* b) {
      // A widget's own position is relative to its parent. Mapping to the window makes widgets
      // from different containers comparable.
      const QPoint pa = a->mapTo(window.data(), QPoint(0, 0));
      const QPoint pb = b->mapTo(window.data(), QPoint(0, 0));
      // The row decides first and the column breaks ties: (12, 6) comes before (200, 6), and both
      // come before (12, 30). Widgets count as one row only if their tops are equal.
      return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return ordered;
  }

  // The tests index this list: 0 to 3 are the categories movement, eye, posture and water, 4 is
  // autostart, 5 is the busy switch and 6 is working hours. A new check box in the window shifts
  // the indexes after it.
  std::vector<QCheckBox*> check_boxes() const { return in_reading_order<QCheckBox>(); }
  std::vector<IntervalSpinBox*> interval_boxes() const {
    return in_reading_order<IntervalSpinBox>();
  }
  // Matches the whole label exactly and returns the first hit. ADD_FAILURE does not stop the test,
  // so a missing button is reported here before the caller gets null.
  QPushButton* button(const char* text) const {
    for (QPushButton* candidate : window->findChildren<QPushButton*>()) {
      if (candidate->text() == QString::fromUtf8(text)) {
        return candidate;
      }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }
  int left_in_window(const QWidget* widget) const {
    return widget->mapTo(window.data(), QPoint(0, 0)).x();
  }
  // Swapping with an empty vector clears the store, so a call returns just the titles delivered
  // since the previous call.
  std::vector<std::string> delivered_titles() {
    std::vector<std::string> titles;
    titles.swap(_delivered);
    return titles;
  }

  const test::TempDir settings_root;
  const std::filesystem::path SETTINGS_FILE = settings_root / "Tessaloon" / "config.json";
  // The scheduler's time in seconds. It moves when a test adds to it, so 31 * 60 stands for 31
  // minutes passing at once.
  double now = 1'000'000;
  std::shared_ptr<SharedConfig> cfg =
      std::make_shared<SharedConfig>(DEFAULT_CONFIG(), SETTINGS_FILE);
  // The clock is a callback that reads now at each call, so advancing the field is enough; nothing
  // has to be passed to the scheduler. Due reminders are recorded by title and shown nowhere.
  Scheduler scheduler{plan_source(cfg), [this] { return now; },
                      [this](const Reminder& reminder) { _delivered.push_back(reminder.title); }};
  // Becomes null by itself when the window is deleted, which is how the tests tell a closed window
  // from one that stays.
  QPointer<QWidget> window;
  std::optional<std::string> autostart_failure;  // what set_autostart reports
  bool system_autostart = false;                 // what autostart_enabled reports
  std::vector<bool> autostart_calls;
  std::vector<Reminder> fallback_shown;

 private:
  std::vector<std::string> _delivered;
};

TEST_F(SettingsWindowTest, ShowsItsElementsInOrderInAFixedWindow) {
  open_window();
  EXPECT_EQ(window->windowTitle().toStdString(), "Tessaloon — Настройки");
  // Fixed in size: 420 wide, and at least as tall, grown to hold every row.
  const int height = window->height();
  EXPECT_GE(height, 420);
  // The width is exact but the height is taken from the window itself, since it depends on the
  // fonts. Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(window->size(), QSize(420, height));
  EXPECT_EQ(window->minimumSize(), QSize(420, height));
  EXPECT_EQ(window->maximumSize(), QSize(420, height));

  const std::vector<QLabel*> labels = in_reading_order<QLabel>();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front()->text().toStdString(), "Напоминания");
  EXPECT_EQ(labels.front()->font().family().toStdString(), "Segoe UI");
  EXPECT_EQ(labels.front()->font().pointSize(), 12);
  EXPECT_TRUE(labels.front()->font().bold());
  EXPECT_EQ(labels.front()->mapTo(window.data(), QPoint(0, 0)), QPoint(12, 6));

  const std::vector<QCheckBox*> checks = check_boxes();
  // The switch names what starts the program: Windows itself, or the desktop session.
  const char* autostart_text = platform::RUN_KEY_STARTS_PROGRAMS ? "Запускать вместе с Windows"
                                                                 : "Запускать при входе в систему";
  std::vector<std::string> check_texts = texts_of({checks.begin(), checks.end()});
  ASSERT_EQ(check_texts.size(), 7u);
  EXPECT_NE(check_texts[5].find('\n'), std::string::npos) << "wrapped to the window's width";
  // Where the long label wraps depends on the font, so line breaks are turned back into spaces
  // before the texts are compared. The size assertion above guards this index.
  std::replace(check_texts[5].begin(), check_texts[5].end(), '\n', ' ');
  EXPECT_EQ(check_texts,
            (std::vector<std::string>{
                emoji_lead("🏃", " ") + "Разминка", emoji_lead("👁️", " ") + "Отдых для глаз",
                emoji_lead("🪑", " ") + "Осанка", emoji_lead("💧", " ") + "Вода", autostart_text,
                "Не напоминать поверх полноэкранных окон, во время звонков и в "
                "режиме «Не беспокоить»",
                "Только в рабочее время"}));
  const std::vector<QPushButton*> buttons = in_reading_order<QPushButton>();
  EXPECT_EQ(texts_of({buttons.begin(), buttons.end()}),
            (std::vector<std::string>{"Сохранить", "Тест уведомления", "Закрыть"}));

  const QFrame* separator = nullptr;
  // QLabel derives from QFrame, so labels are found here as well. The shape picks out the line
  // between the category rows and the switches below them.
  for (const QFrame* frame : window->findChildren<QFrame*>()) {
    if (frame->frameShape() == QFrame::HLine) {
      separator = frame;
    }
  }
  ASSERT_NE(separator, nullptr);
  const int separator_y = separator->mapTo(window.data(), QPoint(0, 0)).y();
  EXPECT_LT(checks[3]->mapTo(window.data(), QPoint(0, 0)).y(), separator_y);
  EXPECT_GT(checks[4]->mapTo(window.data(), QPoint(0, 0)).y(), separator_y);
  EXPECT_EQ(left_in_window(separator), 12);
  // The line spans the window less a margin of 12 on each side: 420 - 24 = 396.
  EXPECT_EQ(separator->width(), 420 - 24);

  // The button row sits below the rest at its own height; what is left stays empty below it.
  const QRect save(buttons[0]->mapTo(window.data(), QPoint(0, 0)), buttons[0]->size());
  const QRect test(buttons[1]->mapTo(window.data(), QPoint(0, 0)), buttons[1]->size());
  const QRect close(buttons[2]->mapTo(window.data(), QPoint(0, 0)), buttons[2]->size());
  EXPECT_EQ(save.left(), 12);
  EXPECT_EQ(test.top(), save.top());
  EXPECT_EQ(close.top(), save.top());
  EXPECT_LT(save.left(), test.left());
  EXPECT_LT(test.left(), close.left());
  // Close keeps to the right margin, which a font too wide for the fixed window cannot allow:
  // then the row overflows and is only kept inside the window.
  const bool row_fits = buttons[2]->parentWidget()->minimumSizeHint().width() <= 420 - 24;
  if (row_fits) {
    // QRect::right() is left + width - 1, so the + 1 gives the real edge. A button at 300 that is
    // 108 wide has right() 407, and its edge at 408 equals 420 - 12.
    EXPECT_EQ(close.right() + 1, 420 - 12);
  } else {
    EXPECT_LE(close.right() + 1, 420);
  }
  EXPECT_LE(save.bottom() + 1 + 16, height) << "nothing below the buttons is cut off";

  // "Когда напоминать" between the autostart switch and the buttons, its lines inside the window.
  const auto* group = window->findChild<QWidget*>("when_to_remind");
  ASSERT_NE(group, nullptr);
  const std::vector<QLabel*> headings = in_reading_order<QLabel>();
  // Text alone would not be enough: the heading must also be bold and lie inside the group.
  EXPECT_NE(std::find_if(headings.begin(), headings.end(),
                         [&](const QLabel* label) {
                           return label->text() == QStringLiteral("Когда напоминать") &&
                                  label->font().bold() && group->isAncestorOf(label);
                         }),
            headings.end());
  const QRect group_box(group->mapTo(window.data(), QPoint(0, 0)), group->size());
  EXPECT_GT(group_box.top(), checks[4]->mapTo(window.data(), QPoint(0, 0)).y());
  EXPECT_LT(group_box.bottom(), save.top());
  EXPECT_EQ(group_box.left(), 12);
  EXPECT_EQ(group_box.right() + 1, 420 - 12);
  EXPECT_GE(group->height(), group->sizeHint().height());
  for (QWidget* inside : group->findChildren<QWidget*>()) {
    // Hidden children are not laid out for display, so their geometry says nothing about clipping.
    if (!inside->isVisible())
      continue;
    const QRect shown(inside->mapTo(window.data(), QPoint(0, 0)), inside->size());
    EXPECT_TRUE(group_box.contains(shown)) << inside->metaObject()->className();
    // The day buttons are narrowed below what some styles ask, but never below their text.
    const auto* day = qobject_cast<QToolButton*>(inside);
    // For a day button the bound is the width of its text plus 8 pixels; other widgets must have
    // at least their own minimum width.
    const int least = day != nullptr ? day->fontMetrics().horizontalAdvance(day->text()) + 8
                                     : inside->minimumSizeHint().width();
    EXPECT_GE(inside->width(), least) << inside->metaObject()->className() << " is cut off";
  }
  EXPECT_GE(save.width(), 14 * buttons[0]->fontMetrics().averageCharWidth());
  EXPECT_GE(close.width(), 10 * buttons[2]->fontMetrics().averageCharWidth());
}

TEST_F(SettingsWindowTest, CategoryRowsLineUpInColumnsWithNothingCutOff) {
  open_window();
  const std::vector<QCheckBox*> checks = check_boxes();
  const std::vector<IntervalSpinBox*> intervals = interval_boxes();
  ASSERT_EQ(intervals.size(), 4u);
  for (std::size_t row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(left_in_window(checks[row]), 12);
    EXPECT_GE(checks[row]->width(), 18 * checks[row]->fontMetrics().averageCharWidth());
    EXPECT_GE(checks[row]->width(), checks[row]->sizeHint().width());
    // Comparing with the first row checks that the fields form one column without fixing its
    // position, which varies with the font.
    EXPECT_EQ(left_in_window(intervals[row]), left_in_window(intervals[0]));
    EXPECT_GT(left_in_window(intervals[row]), left_in_window(checks[row]) + checks[row]->width());
    EXPECT_EQ(intervals[row]->minimum(), 1);
    EXPECT_EQ(intervals[row]->maximum(), 240);
    EXPECT_FALSE(intervals[row]->wrapping());
  }
}

TEST_F(SettingsWindowTest, OpensWithWhatTheRecordHolds) {
  // Values that are not booleans are read by their sense: the text "yes" ticks the eye row and the
  // number 0 unticks posture. Water is left at its default, which is ticked.
  record()["enabled"]["movement"] = false;
  record()["enabled"]["eye"] = "yes";
  record()["enabled"]["posture"] = 0;
  // None of these is a whole number from 1 to 240. The fields must show them as stored, so opening
  // the window does not quietly replace them.
  record()["intervals_min"]["eye"] = 500;
  record()["intervals_min"]["posture"] = "abc";
  record()["intervals_min"]["water"] = 12.5;
  system_autostart = true;
  open_window();

  const std::vector<QCheckBox*> checks = check_boxes();
  std::vector<bool> ticked;
  for (const QCheckBox* check : checks) {
    ticked.push_back(check->isChecked());
  }
  // In order: movement off, eye on, posture off and water on, then autostart as the system reports
  // it, the busy switch on and working hours off.
  EXPECT_EQ(ticked, (std::vector<bool>{false, true, false, true, true, true, false}));
  std::vector<std::string> shown;
  for (const IntervalSpinBox* interval : interval_boxes()) {
    shown.push_back(interval->field_text().toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"30", "500", "abc", "12.5"}));
}

// The switch shows what the system will do at log-on, whatever the file says.
TEST_F(SettingsWindowTest, TheAutostartSwitchShowsTheSystemNotTheFile) {
  for (const bool on : {false, true}) {
    record()["autostart"] = !on;
    system_autostart = on;
    open_window();
    EXPECT_EQ(check_boxes()[4]->isChecked(), on);
    // open_window() overwrites the pointer, so the window of this round has to be deleted before
    // the next one opens.
    delete window.data();
  }
}

TEST_F(SettingsWindowTest, WorkingHoursAreGreyedWhileOffAndSavedWithTheBusySwitch) {
  record()["hold_when_busy"] = false;
  record()["work_hours"] =
      Config::parse(R"({"enabled": false, "days": [6], "from": "21:45", "to": "06:00"})");
  open_window();
  EXPECT_EQ(window->findChild<QLabel*>("unreadable_work_hours"), nullptr);
  const std::vector<QToolButton*> days = in_reading_order<QToolButton>();
  ASSERT_EQ(days.size(), 7u);
  std::vector<std::string> names;
  for (const QToolButton* day : days) {
    names.push_back(day->text().toStdString());
    EXPECT_TRUE(day->isCheckable());
    // The name was added just above, so the size is the button's number counted from 1. The sixth
    // is Saturday, which matches day 6 in the record.
    EXPECT_EQ(day->isChecked(), names.size() == 6);
    EXPECT_FALSE(day->isEnabled()) << "greyed while the hours are off";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}));
  const std::vector<QTimeEdit*> times = in_reading_order<QTimeEdit>();
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0]->time(), QTime(21, 45));
  EXPECT_EQ(times[1]->time(), QTime(6, 0));
  EXPECT_FALSE(times[0]->isEnabled());
  EXPECT_EQ(times[0]->displayFormat().toStdString(), "HH:mm");

  const std::vector<QCheckBox*> checks = check_boxes();
  EXPECT_FALSE(checks[5]->isChecked());
  // Ticking the last switch enables the day and time fields, which the clicks and steps below
  // depend on.
  checks[5]->setChecked(true);
  checks[6]->setChecked(true);
  EXPECT_TRUE(days[0]->isEnabled());
  EXPECT_TRUE(times[1]->isEnabled());
  // Monday goes on, Saturday goes off and Sunday goes on, which turns the stored days from [6]
  // into [1, 7].
  days[0]->click();
  days[5]->click();
  days[6]->click();
  // Two steps take 21:45 through 22:00 to 22:15, and one step back takes 06:00 to 05:45. The span
  // still runs over midnight, so the start may be later than the end.
  times[0]->stepBy(1);  // a quarter of an hour, past midnight
  times[0]->stepBy(1);
  times[1]->stepBy(-1);
  BoxCloser closer;
  button("Сохранить")->click();
  closer.dismiss();
  EXPECT_EQ(record()["hold_when_busy"], true);
  EXPECT_EQ(record()["work_hours"],
            Config::parse(R"({"enabled": true, "days": [1, 7], "from": "22:15", "to": "05:45"})"));
  // Gives a key's position in the record, so the checks below cover the order of the keys as well
  // as their values.
  const auto key = [&](const char* name) {
    return std::distance(record().begin(), record().find(name));
  };
  EXPECT_EQ(key("hold_when_busy"), key("paused") + 1);
  EXPECT_EQ(key("work_hours"), key("hold_when_busy") + 1);
}

TEST_F(SettingsWindowTest, HowToRemindShowsTheRecordsChoiceAndSavesTheNewOne) {
  // The first text is parsed as JSON, so its inner quotes belong to the value. The rounds go in
  // opposite directions, so a window that ignored the record or stored a fixed choice would fail
  // one of them.
  for (const auto& [stored, shown, chosen] : {std::tuple{R"("window")", "Окном", "notification"},
                                              std::tuple{R"("toast")", "Уведомлением", "window"}}) {
    SCOPED_TRACE(stored);
    record()["remind_with"] = Config::parse(stored);
    open_window();
    auto* choice = window->findChild<QComboBox*>("remind_with");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->currentText().toStdString(), shown);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0).toStdString(), "Уведомлением");
    EXPECT_EQ(choice->itemText(1).toStdString(), "Окном");
    // Index 1 is the second label in the group's object tree, so a label inserted before it breaks
    // this lookup.
    const auto* label = qobject_cast<QLabel*>(
        window->findChild<QWidget*>("when_to_remind")->findChildren<QLabel*>().at(1));
    EXPECT_EQ(label->text().toStdString(), "Как напоминать");
    EXPECT_EQ(label->buddy(), choice) << "named for the screen reader and the keyboard";
    // The list has exactly two entries, so 1 - index switches to the other one: 0 becomes 1 and 1
    // becomes 0.
    choice->setCurrentIndex(1 - choice->currentIndex());
    BoxCloser closer;
    button("Сохранить")->click();
    closer.dismiss();
    EXPECT_EQ(record()["remind_with"], chosen);
    // Reading the file back shows that the choice reached the disk and not just the record in
    // memory.
    EXPECT_EQ(load_config(SETTINGS_FILE)["remind_with"], chosen);
    delete window.data();
  }
}

TEST_F(SettingsWindowTest, UnreadableWorkingHoursAreSaidUnderTheirSwitch) {
  record()["work_hours"] =
      Config::parse(R"({"enabled": true, "days": [1], "from": "25:00", "to": "18:00"})");
  open_window();
  const auto* said = window->findChild<QLabel*>("unreadable_work_hours");
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->text().toStdString(),
            R"(Рабочие часы в config.json не прочитаны: "from": "25:00")");
  const QCheckBox* only_work_hours = check_boxes()[6];
  // The stored block says enabled, yet one unreadable time makes the whole block count as off.
  EXPECT_FALSE(only_work_hours->isChecked()) << "they count as off";
  // geometry() is relative to the parent, so both widgets must share one. bottom() is a pixel
  // short of the edge, hence the + 1, and 6 is the gap between them.
  EXPECT_EQ(said->geometry().top(), only_work_hours->geometry().bottom() + 1 + 6);
  EXPECT_TRUE(said->isVisible());
}

TEST_F(SettingsWindowTest, IntervalBoxesStepWithinOneToTwoHundredForty) {
  open_window();
  for (const IntervalSpinBox* box : interval_boxes()) {
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), 240);
  }
}

TEST_F(SettingsWindowTest, SaveWritesTheRecordAndTheFileRestartsTimersAndConfirms) {
  // Entries the window has no widget for must survive a Save, along with the paused flag, which it
  // does not show either.
  record()["intervals_min"]["extra"] = 7;
  record()["enabled"]["extra"] = "x";
  record()["paused"] = true;
  open_window();
  check_boxes()[0]->setChecked(false);
  check_boxes()[4]->setChecked(true);
  const std::vector<IntervalSpinBox*> intervals = interval_boxes();
  // Save turns these into whole minutes: "0" is raised to 1, "12.7" is cut to 12 and the empty
  // field gives 60. "500" is kept although the arrows stop at 240.
  intervals[0]->set_field_text("0");
  intervals[1]->set_field_text("12.7");
  intervals[2]->set_field_text("");
  intervals[3]->set_field_text("500");

  // Puts the old countdowns past their end before the Save. If Save did not restart them, the
  // first tick below would deliver a reminder.
  now += 31 * 60;  // movement and eye are due
  BoxCloser closer;
  button("Сохранить")->click();
  closer.dismiss();

  ASSERT_EQ(closer.seen.size(), 1u);
  EXPECT_EQ(closer.seen[0].title.toStdString(), "Tessaloon");
  EXPECT_EQ(closer.seen[0].text.toStdString(), "Настройки сохранены.");
  EXPECT_EQ(closer.seen[0].icon, QMessageBox::Information);
  EXPECT_EQ(closer.seen[0].buttons, 1);
  EXPECT_EQ(closer.seen[0].owner, window.data());
  EXPECT_EQ(autostart_calls, std::vector<bool>{true});

  const Config expected = Config::parse(R"({
    "intervals_min": {"movement": 1, "eye": 12, "posture": 60, "water": 500, "extra": 7},
    "enabled": {"movement": false, "eye": true, "posture": true, "water": true, "extra": "x"},
    "autostart": true,
    "paused": true,
    "hold_when_busy": true,
    "work_hours": {"enabled": false, "days": [1, 2, 3, 4, 5], "from": "09:00", "to": "18:00"},
    "remind_with": "notification"
  })");
  test::expect_same_record(record(), expected);
  // Every key that Save wrote loads back.
  test::expect_same_record(load_config(SETTINGS_FILE), expected);

  std::vector<std::string> shown;
  for (const IntervalSpinBox* interval : intervals) {
    shown.push_back(interval->field_text().toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "12", "60", "500"}))
      << "each field shows what was stored";
  EXPECT_TRUE(window->isVisible());

  // Lifted so that the empty result after the tick is due to the restarted countdowns and not to
  // the pause.
  record()["paused"] = false;
  scheduler.tick();
  EXPECT_TRUE(delivered_titles().empty()) << "every countdown starts again at the save";
  // Movement is switched off, and posture and water wait 60 and 500 minutes. Twelve one-minute
  // passes therefore bring just the eye reminder, whose saved interval is 12.
  for (int minute = 1; minute <= 12; ++minute) {  // a pass a minute, as the thread makes them
    now += 60;
    scheduler.tick();
  }
  EXPECT_EQ(delivered_titles(), std::vector<std::string>{"Дай отдых глазам"});
}

TEST_F(SettingsWindowTest, FailedSaveShowsTheReasonInABoxAndKeepsTheNewValues) {
  open_window();
  interval_boxes()[3]->set_field_text("99");
  std::filesystem::remove(SETTINGS_FILE);
  // A folder under the file's name makes the write fail whatever rights the test runs with. The
  // remove() before it does nothing if there is no file.
  std::filesystem::create_directory(SETTINGS_FILE);

  now += 31 * 60;
  BoxCloser closer;
  // Must be in place before the click, because the same message also goes to the error stream
  // while the Save runs.
  CapturedStream errors(std::cerr);
  button("Сохранить")->click();
  closer.dismiss();

  ASSERT_EQ(closer.seen.size(), 1u) << "no confirmation follows the error";
  EXPECT_EQ(closer.seen[0].title.toStdString(), "Tessaloon");
  // The system's reason in the person's words.
  EXPECT_EQ(closer.seen[0].text.toStdString(), "Не удалось сохранить настройки в " +
                                                   SETTINGS_FILE.string() +
                                                   ": на месте файла лежит папка");
  EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(closer.seen[0].buttons, 1);
  EXPECT_EQ(closer.seen[0].owner, window.data());
  EXPECT_EQ(errors.text(), closer.seen[0].text.toStdString() + "\n");
  // Autostart comes after the file is written, so a failed write leaves the system's entry alone.
  // The record in memory keeps the new value all the same.
  EXPECT_TRUE(autostart_calls.empty());
  EXPECT_EQ(record()["intervals_min"]["water"], 99);
  EXPECT_TRUE(window->isVisible());
  // Both reminders were already due after 31 minutes, and getting them now shows that the old
  // countdowns kept running.
  scheduler.tick();
  EXPECT_EQ(delivered_titles(), (std::vector<std::string>{"Пора размяться!", "Дай отдых глазам"}))
      << "the timers were not restarted";
}

TEST_F(SettingsWindowTest, SavedButAutostartFailedSaysSoUnderTheConfirmation) {
  autostart_failure = "Access is denied.";
  open_window();
  now += 31 * 60;
  BoxCloser closer;
  button("Сохранить")->click();
  closer.dismiss();

  ASSERT_EQ(closer.seen.size(), 1u);
  EXPECT_EQ(closer.seen[0].text.toStdString(),
            "Настройки сохранены.\nНе удалось настроить автозапуск.\nAccess is denied.");
  EXPECT_EQ(closer.seen[0].icon, QMessageBox::Warning);
  EXPECT_EQ(closer.seen[0].owner, window.data());
  EXPECT_TRUE(std::filesystem::exists(SETTINGS_FILE));
  // The same 31 minutes that made reminders due after the failed write bring none here: the file
  // was saved, so the countdowns restarted despite the autostart error.
  scheduler.tick();
  EXPECT_TRUE(delivered_titles().empty()) << "the timers restart as after any save";
}

TEST_F(SettingsWindowTest, TestButtonDeliversAMovementReminderAndMovesNoTimer) {
  // The record is paused with movement off, and the tick made below is not saved. The Test button
  // must deliver a movement reminder anyway and must not write that tick into the record.
  record()["paused"] = true;
  record()["enabled"]["movement"] = false;
  open_window();
  check_boxes()[0]->setChecked(true);
  now += 31 * 60;
  {
    CapturedStream output(std::cout);
    button("Тест уведомления")->click();
    const std::string line = output.text();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // line begins with the prefix.
    EXPECT_EQ(line.rfind("[Тест] [Пора размяться!] ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    // Without toasts the reminder also goes where the person sees it.
    ASSERT_EQ(fallback_shown.size(), 1u);
    // Rebuilds the line from the kept reminder, which proves that the console and the display
    // received the same title and message.
    EXPECT_EQ("[Тест] [" + fallback_shown[0].title + "] " + fallback_shown[0].message + "\n", line);
    EXPECT_TRUE(fallback_shown[0].test);
    EXPECT_EQ(fallback_shown[0].category, CategoryId::movement);
  }
  EXPECT_EQ(record()["enabled"]["movement"], false) << "the record is left alone";

  // Undoes what would hold the scheduler back. Movement is then still due after the 31 minutes,
  // which it would not be if the Test button had restarted its countdown.
  record()["paused"] = false;
  record()["enabled"]["movement"] = true;
  scheduler.tick();
  EXPECT_EQ(delivered_titles(), (std::vector<std::string>{"Пора размяться!", "Дай отдых глазам"}));
}

// The three ways out of the window: its button, Esc in a field, the title bar's close box.
const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> WAYS_OUT = {
    {"Закрыть",
     [](QWidget& window) {
       for (QPushButton* button : window.findChildren<QPushButton*>()) {
         if (button->text() == QString::fromUtf8("Закрыть"))
           button->click();
       }
     }},
    {"Esc",
     [](QWidget& window) {
       // The key is sent to a field and not to the window, so this also checks that the field lets
       // Esc through. sendEvent() handles it before returning.
       QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
       QApplication::sendEvent(window.findChildren<IntervalSpinBox*>().front(), &down);
     }},
    {"close box", [](QWidget& window) { window.close(); }},
};

// The question about unsaved changes, if it is open.
QMessageBox* open_question() {
  // A dialog is a top-level widget even when it has a parent, so the question is found here. The
  // icon tells it from confirmations and errors, and the visibility check skips one already
  // answered but not yet deleted.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible() && box->icon() == QMessageBox::Question)
      return box;
  }
  return nullptr;
}

QAbstractButton* answer(QMessageBox& box, const char* text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == QString::fromUtf8(text))
      return button;
  }
  ADD_FAILURE() << "no answer " << text;
  return nullptr;
}

TEST_F(SettingsWindowTest, EachWayOutClosesAtOnceWithoutChangesAndReopeningShowsTheRecord) {
  for (const auto& [way, leave] : WAYS_OUT) {
    SCOPED_TRACE(way);
    open_window();
    // An edit undone is no change.
    interval_boxes()[0]->set_field_text("99");
    // Goes back to the default of 30 that the record holds: the window compares values and does
    // not count edits.
    interval_boxes()[0]->set_field_text("30");
    leave(*window);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(open_question(), nullptr);
    EXPECT_TRUE(window.isNull());
  }
  // The switch shows the system's entry, which the file may contradict: as it opened, no change.
  record()["autostart"] = true;
  system_autostart = false;
  open_window();
  button("Закрыть")->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(open_question(), nullptr);
  EXPECT_TRUE(window.isNull());
  // Moved, it is one, even to what the file says.
  open_window();
  check_boxes()[4]->setChecked(true);
  button("Закрыть")->click();
  ASSERT_NE(open_question(), nullptr);
  answer(*open_question(), "Не сохранять")->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  // Saved, it is none.
  open_window();
  check_boxes()[4]->setChecked(true);
  BoxCloser closer;
  button("Сохранить")->click();
  closer.dismiss();
  // The fixture still reports autostart as off while the box is ticked, yet nothing is asked:
  // after a Save the window compares with what it saved.
  button("Закрыть")->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(open_question(), nullptr);
  EXPECT_TRUE(window.isNull());

  // Changed while no window is open, so showing 77 proves that a new window reads the record
  // afresh.
  record()["intervals_min"]["movement"] = 77;
  open_window();
  EXPECT_EQ(interval_boxes()[0]->field_text(), "77");
}

TEST_F(SettingsWindowTest, EachWayOutAsksAboutUnsavedChangesAndDoesAsAnswered) {
  // For each reply: whether the window remains open and which movement interval the record holds
  // afterwards. The value 99 also stands for a completed Save in the checks below.
  struct Answer {
    const char* text;
    bool window_stays;
    int stored_movement;
  };
  for (const auto& [way, leave] : WAYS_OUT) {
    for (const Answer& answered : {Answer{"Отмена", true, 30}, Answer{"Не сохранять", false, 30},
                                   Answer{"Сохранить", false, 99}}) {
      SCOPED_TRACE(std::string(way) + ", " + answered.text);
      // The round that answers Save leaves 99 in the record. Without this reset the next window
      // would open with 99, and typing it again would be no change.
      record()["intervals_min"]["movement"] = 30;
      open_window();
      interval_boxes()[0]->set_field_text("99");
      leave(*window);
      QMessageBox* question = open_question();
      ASSERT_NE(question, nullptr);
      EXPECT_EQ(question->text().toStdString(), "Сохранить изменения?");
      EXPECT_EQ(question->windowTitle().toStdString(), "Tessaloon");
      EXPECT_EQ(question->buttons().size(), 3);
      EXPECT_NE(answer(*question, "Сохранить"), nullptr);
      EXPECT_NE(answer(*question, "Не сохранять"), nullptr);
      // Esc inside the question must mean Cancel, so dismissing it neither loses the edits nor
      // closes the window.
      EXPECT_EQ(question->escapeButton(), answer(*question, "Отмена"));
      EXPECT_TRUE(window->isVisible()) << "nothing closes before the answer";
      // A second try while it is open asks nothing more.
      leave(*window);
      // The question is a child of the window, so a second one would be counted here.
      EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);

      answer(*question, answered.text)->click();
      // Carries out the pending deletions of the question and, where it closed, the window. The
      // question pointer must not be used after this.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(open_question(), nullptr);
      EXPECT_EQ(!window.isNull() && window->isVisible(), answered.window_stays);
      EXPECT_EQ(record()["intervals_min"]["movement"], answered.stored_movement);
      EXPECT_EQ(std::filesystem::exists(SETTINGS_FILE), answered.stored_movement == 99);
      EXPECT_EQ(autostart_calls.size(), answered.stored_movement == 99 ? 1u : 0u)
          << "Save from the question is the whole Save";
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no confirmation after closing";
      // After Cancel the window is still there and must go before the next round; after the other
      // answers the pointer is already null. The file and the noted calls are cleared too, because
      // the checks count from nothing.
      delete window.data();
      std::filesystem::remove(SETTINGS_FILE);
      autostart_calls.clear();
    }
  }
}

TEST_F(SettingsWindowTest, SavingFromTheQuestionThatFailsKeepsTheWindowWithTheError) {
  open_window();
  interval_boxes()[0]->set_field_text("99");
  std::filesystem::remove(SETTINGS_FILE);
  std::filesystem::create_directory(SETTINGS_FILE);
  CapturedStream errors(std::cerr);
  button("Закрыть")->click();
  ASSERT_NE(open_question(), nullptr);
  // The reply closes the question, and the failed write opens an error box in its place. That box
  // is the modal one that BoxCloser then finds and dismisses.
  answer(*open_question(), "Сохранить")->click();
  BoxCloser closer;
  closer.dismiss();
  ASSERT_EQ(closer.seen.size(), 1u);
  EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
  // Stops the test if the window closed in spite of the error, since the next line dereferences
  // the pointer.
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace tessaloon

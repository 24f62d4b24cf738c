#include "ui/settings_window.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/console.h"
#include "platform/system.h"
#include "reminders/categories.h"
#include "reminders/reminder.h"
#include "settings/plan.h"
#include "ui/interval_field.h"
#include "ui/translations.h"
#include "ui/when_to_remind.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

// The window's common margin around most of its elements.
constexpr QMargins PAD(12, 6, 12, 6);
// The window's fixed width and least height; it grows taller where its contents need it.
constexpr int WINDOW_SIZE = 420;

// Runs one of the window's actions; a failure goes to standard error and the event loop goes on.
template <typename Action>
void run_guarded(const SourceText& what, Action action) {
  platform::failure_reported(std::cerr, translated_text(what), action);
}

constexpr SourceText SAVE_FAILED = USER_TEXT("Settings", "Не удалось сохранить настройки");

// The widgets of one category's row, kept so that Save can read them and refresh the interval.
// Plain pointers, which this struct does not delete.
struct CategoryRow {
  QCheckBox* enabled;
  IntervalSpinBox* interval;
};

class SettingsWindow : public QWidget {
 public:
  SettingsWindow(const WindowIdentity& identity, std::shared_ptr<SharedConfig> cfg,
                 Scheduler& scheduler, SettingsServices services)
      : QWidget(nullptr, Qt::Window),
        _app_name(identity.app_name),
        _cfg(std::move(cfg)),
        _scheduler(scheduler),
        _services(std::move(services)) {
    init_top_level(*this, identity, USER_TEXT("Settings", "Настройки"));
    _build(read_schedule_plan(_cfg->read().cfg));
    setFixedSize(WINDOW_SIZE, std::max(WINDOW_SIZE, layout()->sizeHint().height()));
  }

 protected:
  // The close button, Esc and the title bar's close box: unsaved changes are asked about first.
  void closeEvent(QCloseEvent* event) override {
    if (_closing_decided || !_has_unsaved_changes()) {
      event->accept();
      return;
    }
    event->ignore();
    _ask_to_save();
  }

  // An Esc that no field took closes the window, as in a dialog.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  void _build(const SchedulePlan& shown) {
    QBoxLayout* column = new_box(QBoxLayout::TopToBottom, this);

    auto* heading = new QLabel(translated(USER_TEXT("Settings", "Напоминания")));
    heading->setFont(segoe_ui(12, true));
    add_with_margins(*column, heading, PAD, Placement::left);

    for (const Category& row : CATEGORIES) {
      add_with_margins(*column, _build_row(row, shown.of(row.id)), PAD, Placement::stretched);
    }
    std::vector<QAbstractButton*> category_buttons;
    for (const CategoryRow& row : _rows) {
      category_buttons.push_back(row.enabled);
    }
    set_width_in_chars(category_buttons, 18);

    auto* separator = new QFrame();
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    add_with_margins(*column, separator, QMargins(12, 8, 12, 8), Placement::stretched);

    _autostart = new QCheckBox(translated(platform::AUTOSTART_SWITCH_TEXT));
    _autostart_baseline = _services.autostart_enabled();
    _autostart->setChecked(_autostart_baseline);
    add_with_margins(*column, _autostart, PAD, Placement::left);

    _when = new WhenToRemindGroup(shown, WINDOW_SIZE - PAD.left() - PAD.right());
    add_with_margins(*column, _when, PAD, Placement::stretched);

    add_with_margins(*column, _build_buttons(), QMargins(12, 16, 12, 16), Placement::stretched);
    column->addStretch();
  }

  QWidget* _build_row(const Category& category, const CategoryPlan& shown) {
    auto* row = new QWidget();
    QBoxLayout* line = new_box(QBoxLayout::LeftToRight, row);

    const EmojiLed title =
        led_by_emoji(category.icon, " ", translated(category.heading), QApplication::font());
    auto* enabled = new QCheckBox(title.text);
    enabled->setFont(title.font);
    enabled->setChecked(shown.enabled);
    line->addWidget(enabled);

    line->addWidget(new QLabel(translated(USER_TEXT("Settings", "каждые"))));
    auto* interval = new IntervalSpinBox(1, 240, 5);
    interval->set_field_text(to_qstring(shown.interval_text));
    line->addSpacing(4);
    line->addWidget(interval);
    line->addSpacing(4);
    line->addWidget(new QLabel(translated(USER_TEXT("Settings", "мин."))));
    line->addStretch();

    _rows[index_of(category.id)] = {enabled, interval};
    return row;
  }

  QWidget* _build_buttons() {
    auto* row = new QWidget();
    QBoxLayout* line = new_box(QBoxLayout::LeftToRight, row);

    auto* save = new QPushButton(translated(USER_TEXT("Settings", "Сохранить")));
    set_width_in_chars({save}, 14);
    connect(save, &QPushButton::clicked, this,
            [this] { run_guarded(SAVE_FAILED, [this] { _on_save(); }); });
    line->addWidget(save);

    auto* test = new QPushButton(translated(USER_TEXT("Settings", "Тест уведомления")));
    connect(test, &QPushButton::clicked, this, [this] {
      run_guarded(USER_TEXT("Settings", "Не удалось показать тестовое напоминание"),
                  [this] { _send_test_reminder(); });
    });
    line->addSpacing(8);
    line->addWidget(test);
    line->addSpacing(8);
    line->addStretch();

    auto* close_button = new QPushButton(translated(USER_TEXT("Settings", "Закрыть")));
    set_width_in_chars({close_button}, 10);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    line->addWidget(close_button);
    return row;
  }

  void _on_save() {
    if (_save() == Saved::cleanly) {
      _show_box(QMessageBox::Information,
                translated(USER_TEXT("Settings", "Настройки сохранены.")));
    }
  }

  enum class Saved { not_at_all, with_a_warning, cleanly };

  // Saves what the window shows and restarts the timers; what went wrong is shown here.
  Saved _save() {
    const SchedulePlan fields = _fields();
    try {
      _cfg->update([&](Config& record) { write_plan(record, fields, WrittenBy::settings_window); });
    } catch (const SaveError& failure) {
      // The record keeps the new values; the Run value and the timers stay as they were.
      const std::string text = save_failure_text(failure);
      platform::write_lines(std::cerr, text + "\n");
      _show_box(QMessageBox::Critical, to_qstring(text));
      return Saved::not_at_all;
    }
    _show_stored_intervals();
    _autostart_baseline = fields.autostart;
    const std::optional<std::string> autostart_failure = _services.set_autostart(fields.autostart);
    _scheduler.reset_all();
    if (!autostart_failure) {
      return Saved::cleanly;
    }
    _show_box(QMessageBox::Warning,
              translated(USER_TEXT("Settings",
                                   "Настройки сохранены.\nНе удалось настроить автозапуск.\n%1"))
                  .arg(to_qstring(*autostart_failure)));
    return Saved::with_a_warning;
  }

  // What Save would write, read from the window's fields.
  SchedulePlan _fields() const {
    SchedulePlan fields;
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
      fields.categories[i].enabled = _rows[i].enabled->isChecked();
      fields.categories[i].interval_text = _rows[i].interval->field_text().toStdString();
    }
    fields.autostart = _autostart->isChecked();
    _when->write_to(fields);
    return fields;
  }

  // Whether Save would store other than it stores for what the record holds: entries the file
  // lacks, which Save writes with the values they are read as, are no change. The autostart
  // switch shows the system's entry, which the file may contradict: it counts once it is moved.
  bool _has_unsaved_changes() const {
    if (_autostart->isChecked() != _autostart_baseline)
      return true;
    const ConfigView view = _cfg->read();
    const SchedulePlan held = read_schedule_plan(view.cfg);
    SchedulePlan shown = _fields();
    shown.autostart = held.autostart;
    Config as_held = view.cfg;
    write_plan(as_held, held, WrittenBy::settings_window);
    Config as_shown = view.cfg;
    write_plan(as_shown, shown, WrittenBy::settings_window);
    return as_shown != as_held;
  }

  // Without a nested event loop, as _show_box; a second close while it is open brings it back.
  void _ask_to_save() {
    if (_question) {
      _question->raise();
      _question->activateWindow();
      return;
    }
    _question = new QMessageBox(QMessageBox::Question, to_qstring(_app_name),
                                translated(USER_TEXT("Settings", "Сохранить изменения?")),
                                QMessageBox::NoButton, this);
    QPushButton* save = _question->addButton(translated(USER_TEXT("Settings", "Сохранить")),
                                             QMessageBox::AcceptRole);
    QPushButton* discard = _question->addButton(translated(USER_TEXT("Settings", "Не сохранять")),
                                                QMessageBox::DestructiveRole);
    _question->setEscapeButton(
        _question->addButton(translated(USER_TEXT("Settings", "Отмена")), QMessageBox::RejectRole));
    _question->setDefaultButton(save);
    _question->setAttribute(Qt::WA_DeleteOnClose);
    _question->setWindowModality(Qt::WindowModal);
    connect(_question, &QMessageBox::buttonClicked, this, [this, save, discard](auto* clicked) {
      if (clicked == save) {
        run_guarded(SAVE_FAILED, [this] { _save_and_close(); });
      } else if (clicked == discard) {
        _close_now();
      }
    });
    _question->show();
  }

  // A failure or a warning keeps the window open, so that it is read beside what was entered.
  void _save_and_close() {
    if (_save() == Saved::cleanly) {
      _close_now();
    }
  }

  void _close_now() {
    _closing_decided = true;
    close();
  }

  // What Save made of the typed texts, so that the fields match the file.
  void _show_stored_intervals() {
    const SchedulePlan stored = read_schedule_plan(_cfg->read().cfg);
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
      _rows[i].interval->set_field_text(to_qstring(stored.categories[i].interval_text));
    }
  }

  // Modal, but shown without a nested event loop: an exit from the tray while the box is open
  // then destroys the window with the box, instead of under a running Save.
  void _show_box(QMessageBox::Icon icon, const QString& text) {
    auto* box = new QMessageBox(icon, to_qstring(_app_name), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
  }

  void _send_test_reminder() {
    _services.notify(
        make_reminder(CategoryId::movement, system_wall_clock(), translated_text, true));
  }

  std::string _app_name;
  std::shared_ptr<SharedConfig> _cfg;
  Scheduler& _scheduler;
  SettingsServices _services;
  PerCategory<CategoryRow> _rows{};
  QCheckBox* _autostart = nullptr;
  // What the switch showed when the window opened or was last saved.
  bool _autostart_baseline = false;
  WhenToRemindGroup* _when = nullptr;
  QPointer<QMessageBox> _question;
  bool _closing_decided = false;
};

}  // namespace

QWidget* create_settings_window(const WindowIdentity& identity, std::shared_ptr<SharedConfig> cfg,
                                Scheduler& scheduler, SettingsServices services) {
  return new SettingsWindow(identity, std::move(cfg), scheduler, std::move(services));
}

}  // namespace tessaloon

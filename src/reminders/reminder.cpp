// Placeholder until reminder composition lands.
#include "reminders/reminder.h"

#include <iostream>

namespace tessaloon {

const std::array<std::pair<std::string_view, std::string_view>, 4> CATEGORY_TITLES = {{
    {"movement", "Пора размяться!"},
    {"eye", "Дай отдых глазам"},
    {"posture", "Проверь осанку"},
    {"water", "Не забывай пить воду"},
}};

ReminderText build_reminder_text(std::string_view) {
  return {"?", "?"};
}
void show_notification(const std::string& title, const std::string& message) {
  std::cout << "[" << title << "] " << message << std::endl;
}
bool NOTIFICATIONS_AVAILABLE() {
  return false;
}

}  // namespace tessaloon

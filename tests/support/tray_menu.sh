# Sourced by the runs that read or click the tray menu: its items in order while no timed pause
# runs, by their catalog entries (context Tray, tests/e2e/catalog.py). A separator stands before
# the last.
TRAY_MENU=("Открыть настройки" "Библиотека упражнений" "Статистика" "На паузе" "Пауза на 30 минут"
  "Пауза на 1 час" "Пауза до конца дня" "Выход")

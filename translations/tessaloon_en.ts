<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Background</name>
    <message>
        <source>Не удалось прочитать данные в фоне</source>
        <translation>Could not read the data in the background</translation>
    </message>
    <message>
        <source>Не удалось показать прочитанное</source>
        <translation>Could not show what was read</translation>
    </message>
</context>
<context>
    <name>Busy</name>
    <message>
        <source>Камера или микрофон заняты уже 3 часа: похоже, устройство осталось включённым, напоминания снова приходят</source>
        <translation>Camera or microphone in use for 3 hours: probably a device left on, reminders come again</translation>
    </message>
</context>
<context>
    <name>Category</name>
    <message>
        <source>Разминка</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>Отдых для глаз</source>
        <translation>Eye rest</translation>
    </message>
    <message>
        <source>Осанка</source>
        <translation>Posture</translation>
    </message>
    <message>
        <source>Вода</source>
        <translation>Water</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Tessaloon не запущен.</source>
        <translation>Tessaloon is not running.</translation>
    </message>
    <message>
        <source>Tessaloon запущен, но не отвечает.</source>
        <translation>Tessaloon is running but does not answer.</translation>
    </message>
    <message>
        <source>%1: не удалось добавить папку %2 в Path: %3</source>
        <translation>%1: could not add the folder %2 to the Path: %3</translation>
    </message>
    <message>
        <source>%1: не удалось убрать папку %2 из Path: %3</source>
        <translation>%1: could not take the folder %2 off the Path: %3</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>%1: строк не выведено, пока поток стоял: %2</source>
        <translation>%1: lines dropped while the stream was stuck: %2</translation>
    </message>
</context>
<context>
    <name>Exercise</name>
    <message>
        <source>Наклоны головы</source>
        <translation>Head tilts</translation>
    </message>
    <message>
        <source>Медленно наклоните голову к правому плечу, задержитесь на 10 секунд, затем к левому. Повторите по 3 раза в каждую сторону.</source>
        <translation>Slowly tilt your head towards your right shoulder, hold for 10 seconds, then towards the left. Repeat 3 times on each side.</translation>
    </message>
    <message>
        <source>Круговые движения плечами</source>
        <translation>Shoulder rolls</translation>
    </message>
    <message>
        <source>Сделайте 15 круговых движений плечами вперёд, затем 15 назад.</source>
        <translation>Roll your shoulders forwards 15 times, then backwards 15 times.</translation>
    </message>
    <message>
        <source>Растяжка кистей</source>
        <translation>Wrist stretch</translation>
    </message>
    <message>
        <source>Вытяните руку вперёд, второй рукой мягко потяните пальцы на себя. Задержите 15 секунд, повторите на другой руке.</source>
        <translation>Stretch one arm out in front of you and gently pull its fingers back with the other hand. Hold for 15 seconds, then switch hands.</translation>
    </message>
    <message>
        <source>Повороты корпуса</source>
        <translation>Torso twists</translation>
    </message>
    <message>
        <source>Сидя прямо, медленно поверните корпус вправо, затем влево. По 10 поворотов в каждую сторону.</source>
        <translation>Sitting upright, slowly turn your upper body to the right, then to the left. 10 turns to each side.</translation>
    </message>
    <message>
        <source>Приседания у стола</source>
        <translation>Desk squats</translation>
    </message>
    <message>
        <source>Встаньте и сделайте 15 неглубоких приседаний, держась за спинку стула.</source>
        <translation>Stand up and do 15 shallow squats, holding on to the back of your chair.</translation>
    </message>
    <message>
        <source>Растяжка спины</source>
        <translation>Back stretch</translation>
    </message>
    <message>
        <source>Встаньте, наклонитесь вперёд и потянитесь руками к полу. Задержитесь на 20 секунд, дышите ровно.</source>
        <translation>Stand up, bend forwards and reach towards the floor. Hold for 20 seconds, breathing evenly.</translation>
    </message>
    <message>
        <source>Ходьба на месте</source>
        <translation>Walk in place</translation>
    </message>
    <message>
        <source>Пройдитесь по комнате или на месте в течение 1–2 минут, чтобы разогнать кровь.</source>
        <translation>Walk around the room or in place for 1–2 minutes to get your blood flowing.</translation>
    </message>
    <message>
        <source>Растяжка икр</source>
        <translation>Calf raises</translation>
    </message>
    <message>
        <source>Встаньте на носочки, задержитесь на 5 секунд, опуститесь. Повторите 15 раз.</source>
        <translation>Rise onto your toes, hold for 5 seconds, then lower yourself. Repeat 15 times.</translation>
    </message>
    <message>
        <source>Наклоны в стороны</source>
        <translation>Side bends</translation>
    </message>
    <message>
        <source>Стоя, руки на поясе, наклонитесь вправо, затем влево. По 10 раз в каждую сторону.</source>
        <translation>Standing with your hands on your hips, bend to the right, then to the left. 10 times to each side.</translation>
    </message>
    <message>
        <source>Вращение запястьями</source>
        <translation>Wrist circles</translation>
    </message>
    <message>
        <source>Вращайте кистями рук по 10 раз в каждую сторону, чтобы снять напряжение.</source>
        <translation>Circle your wrists 10 times in each direction to release the tension.</translation>
    </message>
    <message>
        <source>Правило 20-20-20</source>
        <translation>The 20-20-20 rule</translation>
    </message>
    <message>
        <source>Посмотрите на предмет на расстоянии примерно 6 метров в течение 20 секунд.</source>
        <translation>Look at something about 6 metres (20 feet) away for 20 seconds.</translation>
    </message>
    <message>
        <source>Быстрое моргание</source>
        <translation>Quick blinking</translation>
    </message>
    <message>
        <source>Быстро поморгайте 10–15 раз, чтобы увлажнить глаза.</source>
        <translation>Blink quickly 10–15 times to moisten your eyes.</translation>
    </message>
    <message>
        <source>Пальминг</source>
        <translation>Palming</translation>
    </message>
    <message>
        <source>Закройте глаза и мягко накройте их ладонями на 20–30 секунд, не давя на веки.</source>
        <translation>Close your eyes and gently cover them with your palms for 20–30 seconds, without pressing on the eyelids.</translation>
    </message>
    <message>
        <source>Фокус вблизи-вдали</source>
        <translation>Near and far focus</translation>
    </message>
    <message>
        <source>Переведите взгляд с близкого предмета (палец перед носом) на дальний и обратно. Повторите 10 раз.</source>
        <translation>Shift your gaze from something close (a finger in front of your nose) to something far away and back. Repeat 10 times.</translation>
    </message>
    <message>
        <source>Проверь осанку</source>
        <translation>Check your posture</translation>
    </message>
    <message>
        <source>Спина прямая, плечи расслаблены и опущены, поясница опирается на спинку кресла.</source>
        <translation>Back straight, shoulders relaxed and down, lower back resting against the chair.</translation>
    </message>
    <message>
        <source>Уровень монитора</source>
        <translation>Monitor height</translation>
    </message>
    <message>
        <source>Верхний край экрана должен быть на уровне глаз или чуть ниже.</source>
        <translation>The top edge of the screen should be at eye level or slightly below.</translation>
    </message>
    <message>
        <source>Положение ног</source>
        <translation>Feet position</translation>
    </message>
    <message>
        <source>Ступни полностью стоят на полу или на подставке, колени под углом ~90°.</source>
        <translation>Feet flat on the floor or on a footrest, knees at about 90°.</translation>
    </message>
    <message>
        <source>Время пить воду</source>
        <translation>Time for water</translation>
    </message>
    <message>
        <source>Выпейте стакан воды. Это помогает концентрации и самочувствию.</source>
        <translation>Drink a glass of water. It helps you stay focused and feel well.</translation>
    </message>
    <message>
        <source>Норма воды</source>
        <translation>Daily water</translation>
    </message>
    <message>
        <source>Держите бутылку воды рядом — так проще не забывать пить в течение дня.</source>
        <translation>Keep a bottle of water nearby — it makes it easier to remember to drink during the day.</translation>
    </message>
</context>
<context>
    <name>Exit</name>
    <message>
        <source>Не удалось передать просьбу завершить работу</source>
        <translation>Could not pass on the request to exit</translation>
    </message>
    <message>
        <source>%1: завершение не уложилось в отведённое время, программа закрыта сразу</source>
        <translation>%1: the exit did not finish in time, the program was ended at once</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>%1: история %2 — не обычный файл; её не выгрузить.</source>
        <translation>%1: the history %2 is not a regular file; it cannot be exported.</translation>
    </message>
    <message>
        <source>%1: историю %2 держит другая программа; попробуйте ещё раз чуть позже.</source>
        <translation>%1: another program holds the history %2; try again in a moment.</translation>
    </message>
    <message>
        <source>%1: не удалось прочитать историю %2: %3</source>
        <translation>%1: cannot read the history %2: %3</translation>
    </message>
    <message>
        <source>%1: не удалось записать историю в стандартный вывод (закрыт, полон или диск заполнен); выведено не всё.</source>
        <translation>%1: cannot write the history to standard output (closed, full or out of disk space); not all of it was written.</translation>
    </message>
</context>
<context>
    <name>FirstRun</name>
    <message>
        <source>Значок в области уведомлений: меню по правой кнопке.</source>
        <translation>The icon is in the notification area: right-click it for the menu.</translation>
    </message>
    <message>
        <source>Первое напоминание — через %1 мин.</source>
        <translation>The first reminder comes in %1 min.</translation>
    </message>
    <message>
        <source>%1 работает</source>
        <translation>%1 is running</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1</source>
        <translation>Could not write the file %1</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>История: файл %1 занят другой программой (%2); напоминания хранятся в памяти, пока он не откроется</source>
        <translation>History: %1 is held by another program (%2); reminders are kept in memory until it opens</translation>
    </message>
    <message>
        <source>История: файл %1 повреждён (%2); он сохранён как %3, начат новый</source>
        <translation>History: %1 is damaged (%2); kept as %3, a new one is started</translation>
    </message>
    <message>
        <source>История: не удалось открыть %1 (%2); напоминания идут без истории</source>
        <translation>History: cannot open %1 (%2); reminders go on without a history</translation>
    </message>
    <message>
        <source>История: не удалось начать фоновую работу (%1)</source>
        <translation>History: cannot start its background work (%1)</translation>
    </message>
    <message>
        <source>История: не удалось убрать старые записи (%1)</source>
        <translation>History: cannot tidy the file (%1)</translation>
    </message>
    <message>
        <source>История: часы компьютера, похоже, отстают: на них %1, а последнее напоминание показано в %2</source>
        <translation>History: the computer&apos;s clock seems to be behind: it says %1, the latest reminder was shown at %2</translation>
    </message>
    <message>
        <source>История: не записано напоминаний: %1 (%2)</source>
        <translation>History: reminders not recorded: %1 (%2)</translation>
    </message>
    <message>
        <source>История: напоминание не записано (%1)</source>
        <translation>History: a reminder was not recorded (%1)</translation>
    </message>
    <message>
        <source>История: не удалось прочитать (%1)</source>
        <translation>History: cannot read (%1)</translation>
    </message>
</context>
<context>
    <name>Instance</name>
    <message>
        <source>%1: отклонено просьб других копий: %2</source>
        <translation>%1: requests of other copies refused so far: %2</translation>
    </message>
    <message>
        <source>Не удалось выполнить просьбу другой копии программы</source>
        <translation>Could not carry out the request of another copy of the program</translation>
    </message>
</context>
<context>
    <name>Library</name>
    <message>
        <source>Библиотека упражнений</source>
        <translation>Exercise Library</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>%1: ответ на уведомление потерян (%2)</source>
        <translation>%1: the answer to a notification was lost (%2)</translation>
    </message>
    <message>
        <source>%1: не показано уведомлений, пока очередь была полна: %2</source>
        <translation>%1: notifications not shown while the queue was full: %2</translation>
    </message>
    <message>
        <source>%1: служба уведомлений рабочего стола не отвечает (%2); напоминания показываются в окне напоминаний.</source>
        <translation>%1: the desktop&apos;s notification service does not answer (%2); reminders show in the reminder window.</translation>
    </message>
    <message>
        <source>%1: уведомления остановлены (%2)</source>
        <translation>%1: notifications stopped (%2)</translation>
    </message>
</context>
<context>
    <name>Reason</name>
    <message>
        <source>на месте папки лежит файл</source>
        <translation>a file stands where the folder should be</translation>
    </message>
    <message>
        <source>на месте файла лежит папка</source>
        <translation>a folder stands where the file should be</translation>
    </message>
    <message>
        <source>нет прав доступа</source>
        <translation>access is denied</translation>
    </message>
    <message>
        <source>на диске нет места</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>папка доступна только для чтения</source>
        <translation>the folder is read-only</translation>
    </message>
</context>
<context>
    <name>Reminder</name>
    <message>
        <source>Сделано</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Через 10 минут</source>
        <translation>In 10 minutes</translation>
    </message>
    <message>
        <source>Пора размяться!</source>
        <translation>Time to move!</translation>
    </message>
    <message>
        <source>Дай отдых глазам</source>
        <translation>Rest your eyes</translation>
    </message>
    <message>
        <source>Проверь осанку</source>
        <translation>Check your posture</translation>
    </message>
    <message>
        <source>Не забывай пить воду</source>
        <translation>Remember to drink water</translation>
    </message>
    <message>
        <source>[Тест] </source>
        <translation>[Test] </translation>
    </message>
</context>
<context>
    <name>ReminderWindow</name>
    <message>
        <source>Ещё: %1</source>
        <translation>Next: %1</translation>
    </message>
    <message>
        <source>Напоминание</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Осталось %1 с</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>Scheduler</name>
    <message>
        <source>Не удалось прочитать настройки и часы</source>
        <translation>Could not read the settings and the clock</translation>
    </message>
    <message>
        <source>Не удалось узнать время бездействия</source>
        <translation>Could not read the idle time</translation>
    </message>
    <message>
        <source>Не удалось узнать, занят ли человек</source>
        <translation>Could not tell whether the person is busy</translation>
    </message>
    <message>
        <source>Не удалось показать напоминание</source>
        <translation>Could not show the reminder</translation>
    </message>
    <message>
        <source>Не удалось записать ответ на напоминание</source>
        <translation>Could not record the answer to the reminder</translation>
    </message>
    <message>
        <source>Не удалось показать состояние напоминаний</source>
        <translation>Could not show the state of the reminders</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Запускать при входе в систему</source>
        <translation>Start when I log in</translation>
    </message>
    <message>
        <source>Запускать вместе с Windows</source>
        <translation>Start with Windows</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Напоминания</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <source>каждые</source>
        <translation>every</translation>
    </message>
    <message>
        <source>мин.</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Тест уведомления</source>
        <translation>Test notification</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Настройки сохранены.
Не удалось настроить автозапуск.
%1</source>
        <translation>Settings saved.
Could not set up starting at log-in.
%1</translation>
    </message>
    <message>
        <source>Настройки сохранены.</source>
        <translation>Settings saved.</translation>
    </message>
    <message>
        <source>Когда напоминать</source>
        <translation>When to remind</translation>
    </message>
    <message>
        <source>Только в рабочее время</source>
        <translation>Only during working hours</translation>
    </message>
    <message>
        <source>с</source>
        <translation>from</translation>
    </message>
    <message>
        <source>до</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Как напоминать</source>
        <translation>Remind with</translation>
    </message>
    <message>
        <source>Уведомлением</source>
        <translation>A notification</translation>
    </message>
    <message>
        <source>Окном</source>
        <translation>A window</translation>
    </message>
    <message>
        <source>Не напоминать поверх полноэкранных окон, во время звонков и в режиме «Не беспокоить»</source>
        <translation>Don’t remind over full-screen windows, during calls or in Do Not Disturb mode</translation>
    </message>
    <message>
        <source>Рабочие часы в config.json не прочитаны: %1</source>
        <translation>The working hours in config.json could not be read: %1</translation>
    </message>
    <message>
        <source>Сохранить изменения?</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не удалось сохранить настройки в %1</source>
        <translation>Could not save the settings to %1</translation>
    </message>
    <message>
        <source>Не удалось сохранить настройки</source>
        <translation>Could not save the settings</translation>
    </message>
    <message>
        <source>Не удалось показать тестовое напоминание</source>
        <translation>Could not show the test reminder</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Tessaloon: нет графического сеанса (DISPLAY и WAYLAND_DISPLAY не заданы или дисплей недоступен).</source>
        <translation>Tessaloon: no graphical session (DISPLAY and WAYLAND_DISPLAY are not set, or the display cannot be reached).</translation>
    </message>
    <message>
        <source>Не удалось запустить %1.
%2</source>
        <translation>Could not start %1.
%2</translation>
    </message>
    <message>
        <source>другая копия программы заняла папку настроек, но не отвечает</source>
        <translation>another copy of the program holds the settings folder but does not answer</translation>
    </message>
    <message>
        <source>Не удалось создать папку настроек %1</source>
        <translation>Could not create the settings folder %1</translation>
    </message>
    <message>
        <source>Ответы на всплывающие уведомления не будут слышны</source>
        <translation>Answers to toasts will not be heard</translation>
    </message>
    <message>
        <source>Не удалось выполнить команду «%1»</source>
        <translation>Could not carry out the command &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Сбой при запуске</source>
        <translation>Start-up failed</translation>
    </message>
</context>
<context>
    <name>Statistics</name>
    <message>
        <source>вс</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>пн</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>вт</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>ср</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>чт</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>пт</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>сб</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>За 7 дней</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>показано: %1</source>
        <translation>shown: %1</translation>
    </message>
    <message>
        <source>сделано: %1</source>
        <translation>done: %1</translation>
    </message>
    <message>
        <source>Сохранить в CSV</source>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Пока нет данных — напоминания появятся здесь.</source>
        <translation>No data yet — your reminders will appear here.</translation>
    </message>
    <message>
        <source>Сегодня</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Дней подряд, когда сделано всё: %1</source>
        <translation>Days in a row with everything done: %1</translation>
    </message>
    <message>
        <source>Сохранить в CSV…</source>
        <translation>Save as CSV…</translation>
    </message>
    <message>
        <source>История сейчас занята другой программой; сохраните файл чуть позже.</source>
        <translation>Another program holds the history just now; save the file in a moment.</translation>
    </message>
    <message>
        <source>История сейчас занята другой программой — цифры появятся, когда она освободится.</source>
        <translation>Another program holds the history just now; the figures will show once it lets go.</translation>
    </message>
    <message>
        <source>История напоминаний недоступна.</source>
        <translation>The reminder history is not available.</translation>
    </message>
    <message>
        <source>Не удалось сохранить: %1</source>
        <translation>Could not save: %1</translation>
    </message>
    <message>
        <source>Сохранено: %1</source>
        <translation>Saved: %1</translation>
    </message>
</context>
<context>
    <name>Tooltip</name>
    <message>
        <source>Напоминания ждут: режим «Не беспокоить»</source>
        <translation>Reminders on hold: Do Not Disturb</translation>
    </message>
    <message>
        <source>Напоминания ждут: презентация</source>
        <translation>Reminders on hold: presentation</translation>
    </message>
    <message>
        <source>Напоминания ждут: полноэкранное окно</source>
        <translation>Reminders on hold: full-screen window</translation>
    </message>
    <message>
        <source>Вне рабочего времени</source>
        <translation>Outside working hours</translation>
    </message>
    <message>
        <source>Вне рабочего времени до %1</source>
        <translation>Outside working hours until %1</translation>
    </message>
    <message>
        <source>Вне рабочего времени до %1 %2</source>
        <translation>Outside working hours until %1 %2</translation>
    </message>
    <message>
        <source>На паузе</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Пауза до конца дня</source>
        <translation>Paused for the rest of the day</translation>
    </message>
    <message>
        <source>Пауза до %1</source>
        <translation>Paused until %1</translation>
    </message>
    <message>
        <source>Все напоминания выключены</source>
        <translation>All reminders are off</translation>
    </message>
    <message>
        <source>%1 — через %2 мин</source>
        <translation>%1 — in %2 min</translation>
    </message>
    <message>
        <source>Напоминания ждут: идёт звонок</source>
        <translation>Reminders on hold: a call is on</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>Tessaloon: нет области уведомлений (StatusNotifierItem) — значок появится, когда она запустится.</source>
        <translation>Tessaloon: no notification area (StatusNotifierItem) — the icon will appear once one starts.</translation>
    </message>
    <message>
        <source>На паузе</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Возобновить</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Открыть настройки</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Библиотека упражнений</source>
        <translation>Exercise Library</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Пауза на 30 минут</source>
        <translation>Pause for 30 minutes</translation>
    </message>
    <message>
        <source>Пауза на 1 час</source>
        <translation>Pause for 1 hour</translation>
    </message>
    <message>
        <source>Пауза до конца дня</source>
        <translation>Pause for the rest of the day</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Tessaloon: нет сеансовой шины D-Bus, поэтому нет значка в области уведомлений; напоминания показываются в окне напоминаний.</source>
        <translation>Tessaloon: no D-Bus session bus, so no icon in the notification area; reminders show in the reminder window.</translation>
    </message>
    <message>
        <source>%1: нет значка %2, поэтому в области уведомлений виден простой квадрат</source>
        <translation>%1: no icon at %2, so the tray shows a plain square</translation>
    </message>
    <message>
        <source>Сбой значка в области уведомлений</source>
        <translation>The tray icon failed</translation>
    </message>
    <message>
        <source>Tessaloon: область уведомлений не приняла всплывающую подсказку</source>
        <translation>Tessaloon: the notification area refused the balloon</translation>
    </message>
    <message>
        <source>Tessaloon: области уведомлений ещё нет; значок появится с ней</source>
        <translation>Tessaloon: no notification area yet; the icon comes with it</translation>
    </message>
    <message>
        <source>не удалось показать подсказку или состояние значка</source>
        <translation>could not show the tooltip or the icon&apos;s state</translation>
    </message>
    <message>
        <source>сбой связи по D-Bus</source>
        <translation>D-Bus connection failed</translation>
    </message>
    <message>
        <source>не удалось сообщить о переводе часов</source>
        <translation>could not tell of the clock being set</translation>
    </message>
    <message>
        <source>не удалось проследить за появлением области уведомлений</source>
        <translation>could not follow the notification area appearing</translation>
    </message>
    <message>
        <source>Значок в области уведомлений: %1</source>
        <translation>Tray icon: %1</translation>
    </message>
    <message>
        <source>не удалось узнать, отмечен ли пункт меню</source>
        <translation>could not read whether a menu item is checked</translation>
    </message>
    <message>
        <source>не удалось узнать, виден ли пункт меню</source>
        <translation>could not read whether a menu item is shown</translation>
    </message>
    <message>
        <source>не удалось прочитать подсказку или состояние значка</source>
        <translation>could not read the tooltip or the icon&apos;s state</translation>
    </message>
    <message>
        <source>сбой пункта меню «%1»</source>
        <translation>the menu item &quot;%1&quot; failed</translation>
    </message>
    <message>
        <source>сбой обработки сообщения системы</source>
        <translation>handling a message of the system failed</translation>
    </message>
    <message>
        <source>не удалось сделать картинку значка</source>
        <translation>could not make the icon&apos;s picture</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>Использование: tessaloon [ПАРАМЕТР]
Напоминания о перерывах в области уведомлений; без параметров запускает программу.

  --pause 30m|1h|day|on  пауза на 30 минут, на час, до конца дня или «На паузе»
  --resume               снять паузу
  --status [--json]      показать, что говорит значок (с --json — одной строкой JSON)
  --open settings|library|statistics  открыть настройки, библиотеку или статистику
  --export-history       вывести всю историю напоминаний в формате CSV и выйти
  --help, -h             показать эту справку и выйти
  --version              показать версию и выйти

Команды --pause, --resume, --status и --open выполняет запущенная копия программы;
код выхода 3 — программа не запущена, 4 — она не ответила.
</source>
        <translation>Usage: tessaloon [OPTION]
Break reminders in the notification area; without options, starts the program.

  --pause 30m|1h|day|on  pause for 30 minutes, an hour, the rest of the day, or &quot;Paused&quot;
  --resume               end the pause
  --status [--json]      show what the icon says (with --json as one line of JSON)
  --open settings|library|statistics  open the settings, the library or the statistics
  --export-history       write the whole history of reminders as CSV and exit
  --help, -h             show this help and exit
  --version              show the version and exit

--pause, --resume, --status and --open are carried out by the running copy of the program;
exit status 3: the program is not running, 4: it did not answer.
</translation>
    </message>
    <message>
        <source>
Папку программы в Path пользователя вносит установщик:
  --add-to-path          добавить папку программы в Path
  --remove-from-path     убрать папку программы из Path
</source>
        <translation>
The installer puts the program&apos;s folder on the user&apos;s Path:
  --add-to-path          add the program&apos;s folder to the Path
  --remove-from-path     take the program&apos;s folder off the Path
</translation>
    </message>
</context>
<context>
    <name>Weekday</name>
    <message>
        <source>Пн</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>Вт</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>Ср</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>Чт</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>Пт</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>Сб</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>Вс</source>
        <translation>Sun</translation>
    </message>
</context>
</TS>

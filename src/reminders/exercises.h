/*
 * Compile-time tables of what each reminder tells the person to do, one array of Exercise rows per
 * category. CATEGORIES views each array through a std::span, so a row added here joins its
 * category with no count to update. The posture and water tables also give their category its
 * icon, from their first row. Nothing here runs or changes; the rows are only read.
 */
#pragma once

#include <optional>
#include <string_view>

#include "texts.h"

namespace tessaloon {

// An aggregate that the tables fill by position, so reordering the fields means reordering every
// row. A row that leaves out seconds still compiles and is untimed.
struct Exercise {
  // Owns no text: what it views must last as long as the row, as a string literal does.
  std::string_view emoji;
  // Rewording a name does not touch what the history already stored under the old wording.
  SourceText name;  // also what the history stores, as written
  // Nothing ties this text to seconds, so a duration changed here must be changed there too: the
  // back stretch says 20 seconds and its row gives 20.
  SourceText desc;
  // The one time its description names, which the reminder window counts down; none where it
  // names a range, repeats or minutes.
  std::optional<int> seconds;
};

// Marks a row without a countdown. The calf stretch has it although its text names 5 seconds,
// because that hold is repeated 15 times.
inline constexpr std::optional<int> UNTIMED = std::nullopt;

// The items of each category, in the order the library shows them. Constant data: any thread
// reads them without locking.
inline constexpr Exercise MOVEMENT_EXERCISES[] = {
    {"🙆", USER_TEXT("Exercise", "Наклоны головы"),
     USER_TEXT(
         "Exercise",
         "Медленно наклоните голову к правому плечу, задержитесь на 10 секунд, затем к левому. "
         "Повторите по 3 раза в каждую сторону."),
     UNTIMED},
    {"🔄", USER_TEXT("Exercise", "Круговые движения плечами"),
     USER_TEXT("Exercise", "Сделайте 15 круговых движений плечами вперёд, затем 15 назад."),
     UNTIMED},
    {"🖐️", USER_TEXT("Exercise", "Растяжка кистей"),
     USER_TEXT(
         "Exercise",
         "Вытяните руку вперёд, второй рукой мягко потяните пальцы на себя. Задержите 15 секунд, "
         "повторите на другой руке."),
     15},
    {"🔃", USER_TEXT("Exercise", "Повороты корпуса"),
     USER_TEXT(
         "Exercise",
         "Сидя прямо, медленно поверните корпус вправо, затем влево. По 10 поворотов в каждую "
         "сторону."),
     UNTIMED},
    {"🏋️", USER_TEXT("Exercise", "Приседания у стола"),
     USER_TEXT("Exercise",
               "Встаньте и сделайте 15 неглубоких приседаний, держась за спинку стула."),
     UNTIMED},
    {"🤸", USER_TEXT("Exercise", "Растяжка спины"),
     USER_TEXT("Exercise",
               "Встаньте, наклонитесь вперёд и потянитесь руками к полу. Задержитесь на 20 секунд, "
               "дышите "
               "ровно."),
     20},
    {"🚶", USER_TEXT("Exercise", "Ходьба на месте"),
     USER_TEXT("Exercise",
               "Пройдитесь по комнате или на месте в течение 1–2 минут, чтобы разогнать кровь."),
     UNTIMED},
    {"🦵", USER_TEXT("Exercise", "Растяжка икр"),
     USER_TEXT("Exercise",
               "Встаньте на носочки, задержитесь на 5 секунд, опуститесь. Повторите 15 раз."),
     UNTIMED},
    {"↔️", USER_TEXT("Exercise", "Наклоны в стороны"),
     USER_TEXT("Exercise",
               "Стоя, руки на поясе, наклонитесь вправо, затем влево. По 10 раз в каждую сторону."),
     UNTIMED},
    {"🔁", USER_TEXT("Exercise", "Вращение запястьями"),
     USER_TEXT("Exercise",
               "Вращайте кистями рук по 10 раз в каждую сторону, чтобы снять напряжение."),
     UNTIMED},
};

// The 20-20-20 row counts down the 20 seconds of its text; blinking and refocusing are measured in
// repeats, so they are untimed.
inline constexpr Exercise EYE_EXERCISES[] = {
    {"👀", USER_TEXT("Exercise", "Правило 20-20-20"),
     USER_TEXT("Exercise",
               "Посмотрите на предмет на расстоянии примерно 6 метров в течение 20 секунд."),
     20},
    {"😉", USER_TEXT("Exercise", "Быстрое моргание"),
     USER_TEXT("Exercise", "Быстро поморгайте 10–15 раз, чтобы увлажнить глаза."), UNTIMED},
    {"🤲", USER_TEXT("Exercise", "Пальминг"),
     USER_TEXT("Exercise",
               "Закройте глаза и мягко накройте их ладонями на 20–30 секунд, не давя на веки."),
     20},
    {"🔍", USER_TEXT("Exercise", "Фокус вблизи-вдали"),
     USER_TEXT("Exercise",
               "Переведите взгляд с близкого предмета (палец перед носом) на дальний и обратно. "
               "Повторите 10 "
               "раз."),
     UNTIMED},
};

// Row 0 gives the posture category its icon, so putting another row first changes the icon of the
// whole category.
inline constexpr Exercise POSTURE_TIPS[] = {
    {"🪑", USER_TEXT("Exercise", "Проверь осанку"),
     USER_TEXT("Exercise",
               "Спина прямая, плечи расслаблены и опущены, поясница опирается на спинку кресла."),
     UNTIMED},
    {"🖥️", USER_TEXT("Exercise", "Уровень монитора"),
     USER_TEXT("Exercise", "Верхний край экрана должен быть на уровне глаз или чуть ниже."),
     UNTIMED},
    {"🦶", USER_TEXT("Exercise", "Положение ног"),
     USER_TEXT("Exercise",
               "Ступни полностью стоят на полу или на подставке, колени под углом ~90°."),
     UNTIMED},
};

// Needs at least one row: CATEGORIES reads row 0 for the icon, and its compile-time check rejects
// a category without items.
inline constexpr Exercise WATER_TIPS[] = {
    {"💧", USER_TEXT("Exercise", "Время пить воду"),
     USER_TEXT("Exercise", "Выпейте стакан воды. Это помогает концентрации и самочувствию."),
     UNTIMED},
    {"🥤", USER_TEXT("Exercise", "Норма воды"),
     USER_TEXT("Exercise",
               "Держите бутылку воды рядом — так проще не забывать пить в течение дня."),
     UNTIMED},
};

}  // namespace tessaloon

#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "texts.h"

namespace tessaloon::platform {

// What a tray's step that failed was doing, as "Значок в области уведомлений: <what>: <reason>"
// says it on standard error.
inline constexpr SourceText TRAY_FAILURE = USER_TEXT("Tray", "Значок в области уведомлений: %1");
inline constexpr SourceText READING_CHECK_STATE =
    USER_TEXT("Tray", "не удалось узнать, отмечен ли пункт меню");
inline constexpr SourceText READING_VISIBILITY =
    USER_TEXT("Tray", "не удалось узнать, виден ли пункт меню");
inline constexpr SourceText READING_STATUS =
    USER_TEXT("Tray", "не удалось прочитать подсказку или состояние значка");
inline constexpr SourceText MENU_ITEM_FAILED = USER_TEXT("Tray", "сбой пункта меню «%1»");

// Runs work; what it throws becomes the tray's line in the language localized gives, composed
// only then. what may name a value as %1 (the menu item's label).
template <typename Work>
void tray_guarded(const Translate& localized, const SourceText& what, Work&& work,
                  std::string_view value = {}) {
  if (const std::optional<std::string> reason = failure_of(std::forward<Work>(work))) {
    write_failure(std::cerr, fill_in(localized(TRAY_FAILURE), {fill_in(localized(what), {value})}),
                  *reason);
  }
}

}  // namespace tessaloon::platform

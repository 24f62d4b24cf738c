#include "settings/language.h"

#include "settings/keys.h"

namespace tessaloon {

Language chosen_language(const Config& record) {
  const Config* entry =
      record.is_object() && record.contains(KEY_LANGUAGE) ? &record.at(KEY_LANGUAGE) : nullptr;
  return entry && *entry == "en" ? Language::english : Language::russian;
}

}  // namespace tessaloon

#pragma once

#include "settings/config.h"

namespace tessaloon {

// The language of what a person reads: Russian, the source texts, unless English is chosen.
enum class Language { russian, english };

// The record's choice: English for "language": "en", Russian for anything else or none.
Language chosen_language(const Config& record);

}  // namespace tessaloon

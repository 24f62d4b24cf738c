/*
 * Takes the language from a full reading of the record.
 */
#include "settings/language.h"

#include "settings/plan.h"

namespace tessaloon {

Language chosen_language(const Config& record) {
  return read_schedule_plan(record).language;
}

}  // namespace tessaloon

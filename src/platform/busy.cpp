/*
 * Turns a list of signals into one callable that asks them in turn and stops at the first busy
 * one.
 */
#include "platform/busy.h"

#include <memory>
#include <utility>

#include "platform/answer_within.h"

namespace tessaloon::platform {

BusySource busy_source_of(std::vector<BusySignal> list) {
  struct Asked {
    BusyReason reason;
    // Shared, so that copies of the returned function use one answering thread per signal.
    std::shared_ptr<AnswerWithin<bool>> answer;
  };
  std::vector<Asked> asked;
  for (BusySignal& signal : list) {
    asked.push_back({signal.reason, std::make_shared<AnswerWithin<bool>>(std::move(signal.reads),
                                                                         signal.deadline)});
  }
  return [asked = std::move(asked)]() -> std::optional<BusyReason> {
    for (const Asked& signal : asked) {
      // No answer counts as free. Waits add up: two signals stalling at 500 ms each delay the call
      // by a second.
      if (signal.answer->ask().value_or(false))
        return signal.reason;
    }
    return std::nullopt;
  };
}

BusySource make_busy_source() {
  return busy_source_of(busy_signals());
}

}  // namespace tessaloon::platform

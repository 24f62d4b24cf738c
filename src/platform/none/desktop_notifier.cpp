#include "platform/desktop_notifier.h"

namespace tessaloon::platform {

namespace {

// Windows shows reminders as toasts or tray balloons instead.
class NoDesktopNotifier final : public DesktopNotifier {
 public:
  bool post(const DesktopNotice&) override { return false; }
  void set_answer_sink(AnswerSink) override {}
  // Nothing is tried: the system's reminders take another way.
  bool unreachable() const override { return false; }
  void ask_again() override {}
};

}  // namespace

std::shared_ptr<DesktopNotifier> make_desktop_notifier(DesktopIdentity, DiagnosticSink, Translate,
                                                       std::chrono::milliseconds) {
  return std::make_shared<NoDesktopNotifier>();
}

}  // namespace tessaloon::platform

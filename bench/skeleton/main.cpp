// The least a Qt tray program of this shape does while idle: a hidden window, a 150 ms poll
// re-armed after each pass, and a background thread waking once a second.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int POLL_INTERVAL_MS = 150;

void arm_poll(QWidget* root) {
  QTimer::singleShot(POLL_INTERVAL_MS, root, [root] { arm_poll(root); });
}

[[noreturn]] void tick_forever() {
  std::mutex mutex;
  std::condition_variable wake;
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait_for(lock, std::chrono::seconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QWidget root;
  root.hide();
  root.setWindowTitle("skeleton");

  std::thread(tick_forever).detach();
  arm_poll(&root);
  // The bench times start-up to this line: it is written on the event loop's first pass.
  QTimer::singleShot(0, &root, [] {
    std::fputs("event loop running\n", stdout);
    std::fflush(stdout);
  });
  return QApplication::exec();
}

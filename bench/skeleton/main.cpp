// The least a Qt tray program of this shape does while idle: a hidden window, a 150 ms poll
// re-armed after each pass, and a background thread waking once a second. With --timer-free,
// neither: the window and a thread that waits until woken, which nothing does.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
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

[[noreturn]] void wait_forever(bool ticking) {
  std::mutex mutex;
  std::condition_variable wake;
  std::unique_lock lock(mutex);
  for (;;) {
    if (ticking) {
      wake.wait_for(lock, std::chrono::seconds(1));
    } else {
      wake.wait(lock);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool timer_free = argc > 1 && std::strcmp(argv[1], "--timer-free") == 0;
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QWidget root;
  root.hide();
  root.setWindowTitle("skeleton");

  std::thread(wait_forever, !timer_free).detach();
  if (!timer_free) {
    arm_poll(&root);
  }
  // The bench times start-up to this line: it is written on the event loop's first pass.
  QTimer::singleShot(0, &root, [] {
    std::fputs("event loop running\n", stdout);
    std::fflush(stdout);
  });
  return QApplication::exec();
}

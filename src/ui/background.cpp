/*
 * Runs a function on a detached thread and queues the function it returns on the thread of a
 * QObject. The two sides share a mailbox with the receiver's pointer, which the destroyed signal
 * clears.
 */
#include "ui/background.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/console.h"
#include "ui/translations.h"

namespace tessaloon {

namespace {

// Where the worker posts to: cleared when the receiver goes, under the lock the post takes.
struct Mailbox {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

}  // namespace

void in_background(QObject* receiver, std::function<std::function<void()>()> work) {
  auto mailbox = std::make_shared<Mailbox>();
  mailbox->receiver = receiver;
  // Connected before the thread starts, so the receiver cannot go unnoticed once work is running.
  QObject::connect(receiver, &QObject::destroyed, [mailbox] {
    std::lock_guard lock(mailbox->mutex);
    mailbox->receiver = nullptr;
  });
  std::thread([mailbox, work = std::move(work)] {
    std::function<void()> then;
    if (platform::failure_reported(
            std::cerr,
            translated_text(USER_TEXT("Background", "Не удалось прочитать данные в фоне")),
            [&] { then = work(); })) {
      return;
    }
    // Held across the post: a receiver being destroyed waits in its handler above, so it cannot
    // vanish between the check and the call.
    std::lock_guard lock(mailbox->mutex);
    if (mailbox->receiver) {
      QMetaObject::invokeMethod(
          mailbox->receiver,
          [then = std::move(then)] {
            platform::failure_reported(
                std::cerr,
                translated_text(USER_TEXT("Background", "Не удалось показать прочитанное")), then);
          },
          Qt::QueuedConnection);
    }
  }).detach();
}

}  // namespace tessaloon

#pragma once

#include <functional>

#include <QObject>

namespace tessaloon {

// Runs work on a thread of its own; what it gives back then runs on the receiver's thread, unless
// the receiver has gone by then. A failure on either side is reported on standard error.
void in_background(QObject* receiver, std::function<std::function<void()>()> work);

}  // namespace tessaloon

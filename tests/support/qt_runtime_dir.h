#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace tessaloon::test {

// Outside a session (no XDG_RUNTIME_DIR) Qt makes a runtime folder in the temporary folder and
// leaves it there: this gives the process one of its own, removed at exit. Call before Qt starts.
// Windows has no such folder.
inline void use_own_runtime_dir() {
#ifndef _WIN32
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    return;
  }
  static const QTemporaryDir dir;
  qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
#endif
}

}  // namespace tessaloon::test

#pragma once

// Qt's own locking lives in uninstrumented Qt, where ThreadSanitizer cannot see it: the list of
// events posted from another thread (a read done in the background hands its result back so),
// and the thread pool that painting hands parts of an image to. Read only by ThreadSanitizer;
// included once by each test executable that needs it.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Gui.so\nrace:libQt6Core.so\n";
}

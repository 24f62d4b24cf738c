#include <gtest/gtest.h>

#include <QApplication>

#include "support/qt_runtime_dir.h"

// Widget tests need one QApplication for the whole run; offscreen unless a display is chosen.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  tessaloon::test::use_own_runtime_dir();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

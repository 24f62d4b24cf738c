#include <gtest/gtest.h>

#include <QApplication>

// Widget tests need one QApplication for the whole run; offscreen unless a display is chosen or
// the test is built for one platform.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef TESSALOON_QPA_PLATFORM
  qputenv("QT_QPA_PLATFORM", TESSALOON_QPA_PLATFORM);
#else
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
#endif
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

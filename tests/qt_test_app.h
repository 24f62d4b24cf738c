#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>

#include "ui/translations.h"

namespace tessaloon {

// One QApplication for a whole test program, off screen, with the program's translations.
class QtTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    _application = std::make_unique<QApplication>(_argc, _argv);
    install_translations(*_application);
  }
  void TearDown() override { _application.reset(); }

 private:
  int _argc = 1;
  char _name[16] = "tessaloon_test";
  char* _argv[2] = {_name, nullptr};
  std::unique_ptr<QApplication> _application;
};

inline ::testing::Environment* const QT_TEST_APP =
    ::testing::AddGlobalTestEnvironment(new QtTestApp);

}  // namespace tessaloon

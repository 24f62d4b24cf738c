# Tests of the ui room.

# Settings window and library window.
tessaloon_qt_test(settings_window_test settings_window_test.cpp)
tessaloon_qt_test(library_window_test library_window_test.cpp)

# Tests of the ui room.

# Settings window and library window.
tessaloon_test(settings_window_test tessaloon_ui settings_window_test.cpp)
tessaloon_test(library_window_test tessaloon_ui library_window_test.cpp)

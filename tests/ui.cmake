# Tests of src/ui.

# Tray menu: the entries and their actions, the tray pictures, and the App's icon over a
# private session bus (tests/support/tray_host.*).
tessaloon_test(tray_menu_test tessaloon_ui tray_menu_test.cpp support/tray_host.cpp)

# Settings window and library window.
tessaloon_qt_test(settings_window_test settings_window_test.cpp)
tessaloon_qt_test(library_window_test library_window_test.cpp)

# Tests of src/ui.

# Tray menu: the entries and their actions, the tray pictures.
tessaloon_test(tray_menu_test tessaloon_ui tray_menu_test.cpp)
if(NOT WIN32)
  # The App's icon over a private session bus (tests/support/tray_host.*).
  tessaloon_test(app_tray_sni_test tessaloon_ui app_tray_sni_test.cpp support/tray_host.cpp
                 support/notification_server.cpp)
endif()

# Settings window and library window.
tessaloon_qt_test(settings_window_test settings_window_test.cpp)
tessaloon_qt_test(library_window_test library_window_test.cpp)
# The windows' shared parts where a path is no UTF-8.
if(NOT WIN32)
  tessaloon_qt_test(window_kit_bytes_test window_kit_bytes_test.cpp)
endif()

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
if(WIN32)
  # On the system's own platform, whose fonts the offscreen one does not use.
  tessaloon_qt_test(win_field_text_test win_field_text_test.cpp)
  target_compile_definitions(win_field_text_test PRIVATE TESSALOON_QPA_PLATFORM="windows")
endif()

# Tests of src/platform.

tessaloon_test(toast_xml_test tessaloon_core win_toast_xml_test.cpp)

if(NOT WIN32)
  # Each case starts its own private session bus (tests/support/tray_host.*).
  tessaloon_test(tray_icon_sni_test tessaloon_core tray_icon_sni_test.cpp support/tray_host.cpp)
  # Each X case starts its own Xvfb (tests/support/x_server.*).
  tessaloon_test(idle_time_test tessaloon_core idle_time_test.cpp support/tray_host.cpp
                 support/x_server.cpp)
  # The bus daemon stopped with SIGSTOP while the idle time is asked.
  tessaloon_test(idle_time_stalled_bus_test tessaloon_core idle_time_stalled_bus_test.cpp
                 support/tray_host.cpp)
  tessaloon_test(display_test tessaloon_core display_test.cpp)
  # The clock's sets, made by injection: a test cannot set the machine's clock.
  tessaloon_test(tray_clock_change_test tessaloon_core tray_clock_change_test.cpp
                 support/tray_host.cpp)
  # Against a notification server of the test's own on a private session bus.
  tessaloon_test(desktop_notifier_test tessaloon_core desktop_notifier_test.cpp
                 support/notification_server.cpp support/tray_host.cpp)
endif()

if(WIN32)
  tessaloon_test(win_system_test tessaloon_core win_system_test.cpp)
  tessaloon_test(win_registry_test tessaloon_core win_registry_test.cpp)
  tessaloon_test(win_toast_test tessaloon_core win_toast_test.cpp)
  tessaloon_test(win_tray_test tessaloon_core win_tray_test.cpp)
  tessaloon_test(win_idle_time_test tessaloon_core win_idle_time_test.cpp)
  # Carries the program's own resources, so they are checked where Windows reads them.
  tessaloon_test(win_resources_test tessaloon_core win_resources_test.cpp
                 $<TARGET_OBJECTS:tessaloon_resources>)
  target_compile_definitions(win_resources_test PRIVATE TESSALOON_VERSION="${PROJECT_VERSION}")
  target_link_libraries(win_resources_test PRIVATE version)
endif()

tessaloon_test(console_test tessaloon_core console_test.cpp)
tessaloon_test(single_instance_test tessaloon_core single_instance_test.cpp)
if(NOT WIN32)
  tessaloon_test(exit_signals_test tessaloon_core exit_signals_test.cpp)
endif()

# Tests of the platform room.

tessaloon_test(toast_xml_test tessaloon_core win_toast_xml_test.cpp)

if(WIN32)
  tessaloon_test(win_system_test tessaloon_core win_system_test.cpp)
  tessaloon_test(win_registry_test tessaloon_core win_registry_test.cpp)
  tessaloon_test(win_toast_test tessaloon_core win_toast_test.cpp)
  tessaloon_test(win_tray_test tessaloon_core win_tray_test.cpp)
endif()

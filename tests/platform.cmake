# Tests of the platform room.

if(NOT WIN32)
  # Each case starts its own private session bus (tests/support/tray_host.*).
  tessaloon_test(tray_icon_sni_test tessaloon_core tray_icon_sni_test.cpp support/tray_host.cpp)
  target_include_directories(tray_icon_sni_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()

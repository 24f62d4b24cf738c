# Tests of src/settings.
tessaloon_test(config_test tessaloon_core config_test.cpp config_save_test.cpp)
if(WIN32)
  tessaloon_test(config_win_test tessaloon_core config_win_test.cpp)
endif()
if(NOT WIN32)
  tessaloon_test(config_posix_test tessaloon_core config_posix_test.cpp)
  tessaloon_test(config_link_test tessaloon_core config_link_test.cpp)
  tessaloon_test(config_fault_test tessaloon_core config_fault_test.cpp)
endif()

# Autostart registration.
tessaloon_test(autostart_test tessaloon_core autostart_test.cpp)
if(NOT WIN32)
  tessaloon_test(xdg_autostart_test tessaloon_core xdg_autostart_test.cpp)
  tessaloon_test(xdg_autostart_bytes_test tessaloon_core xdg_autostart_bytes_test.cpp)
endif()

# Tests of the application shell.
if(NOT WIN32)
  tessaloon_test(paths_test tessaloon_core paths_test.cpp)
endif()
if(NOT TESSALOON_CORE_ONLY)
  tessaloon_qt_test(app_test app_test.cpp)
endif()
if(NOT TESSALOON_CORE_ONLY)
  add_test(NAME program_run COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/run_program_test.sh
                                    $<TARGET_FILE:tessaloon>)
  # Only the real run under X11 starts Qt's D-Bus thread; the unit tests keep every report.
  set_tests_properties(program_run PROPERTIES TIMEOUT 120 ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/qt_dbus.tsan.supp")
  # Time away under Xvfb, with the clocks sped up by libfaketime.
  add_test(NAME idle_run COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/idle_run_test.sh
                                 $<TARGET_FILE:tessaloon>)
  set_tests_properties(idle_run PROPERTIES TIMEOUT 120 ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/qt_dbus.tsan.supp")
  # The wall clock set back an hour at real speed, by libfaketime.
  add_test(NAME clock_set_back_run COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/clock_set_back_test.sh
                                           $<TARGET_FILE:tessaloon>)
  set_tests_properties(clock_set_back_run PROPERTIES TIMEOUT 420 RESOURCE_LOCK x_display
    ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/qt_dbus.tsan.supp")
endif()
if(NOT TESSALOON_CORE_ONLY)
  tessaloon_test(stress_test tessaloon_ui stress_test.cpp)
endif()
if(NOT TESSALOON_CORE_ONLY AND NOT WIN32)
  # Blocked output, closed descriptors, a FIFO for a settings file and a second copy, each in a
  # session of one X display and one private bus.
  add_test(NAME program_hostile COMMAND dbus-run-session -- xvfb-run -a -s "-screen 0 800x600x24"
                                        /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/run_hostile_test.py
                                        $<TARGET_FILE:tessaloon>)
  set_tests_properties(program_hostile PROPERTIES TIMEOUT 240 ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/qt_dbus.tsan.supp")
  # xvfb-run -a takes a display number that looks free without holding it, so X servers started
  # at the same moment can collide and the program then cannot connect to its display.
  set_tests_properties(program_run idle_run program_hostile PROPERTIES RESOURCE_LOCK x_display)
endif()

# Tests of the settings room.

# Autostart registration.
tessaloon_test(autostart_test tessaloon_core autostart_test.cpp)

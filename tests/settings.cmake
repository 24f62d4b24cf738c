# Tests of the settings room.
tessaloon_test(config_test tessaloon_core config_test.cpp)

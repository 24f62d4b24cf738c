# Tests of src/delivery and of the reminder value it carries.
tessaloon_test(delivery_test tessaloon_core delivery_test.cpp reminder_value_test.cpp)

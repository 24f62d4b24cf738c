# Tests of src/reminders.
tessaloon_test(exercises_test tessaloon_core exercises_test.cpp)
tessaloon_test(reminder_test tessaloon_core reminder_test.cpp)
tessaloon_test(scheduler_test tessaloon_core scheduler_test.cpp)

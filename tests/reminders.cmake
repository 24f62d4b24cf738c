# Tests of src/reminders.
tessaloon_test(exercises_test tessaloon_core exercises_test.cpp)
tessaloon_test(reminder_test tessaloon_core reminder_test.cpp tip_rotation_test.cpp)
tessaloon_test(scheduler_test tessaloon_core scheduler_test.cpp)
tessaloon_test(due_times_test tessaloon_core due_times_test.cpp)
tessaloon_test(status_text_test tessaloon_core status_text_test.cpp)

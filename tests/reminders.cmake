# Tests of the reminders room.

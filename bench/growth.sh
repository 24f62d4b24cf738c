#!/bin/sh
# The watcher needs python3-dbus, which the system interpreter has.
exec /usr/bin/python3 "$(dirname "$0")/growth.py" "$@"

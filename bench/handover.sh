#!/bin/sh
# The D-Bus calls need python3-dbus, which the system interpreter has.
exec /usr/bin/python3 "$(dirname "$0")/handover.py" "$@"

#!/usr/bin/env bash
# Floods of D-Bus messages against the built program (or --program PATH), in a session of its own.
# Prints its anonymous memory before and after each.
exec "$(dirname "$0")/in_session.sh" floods.py "$@"

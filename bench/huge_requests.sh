#!/usr/bin/env bash
# One huge D-Bus request at a time against the built program (or --program PATH), in a session of
# its own. Prints memory before, at the peak and after each.
exec "$(dirname "$0")/in_session.sh" huge_requests.py "$@"

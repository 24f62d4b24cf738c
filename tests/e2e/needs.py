"""The check of the tools a Python run calls, before it starts: tests/support/needs.sh."""

import os
import subprocess
import sys

HELPER = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support", "needs.sh")


def needs(*tools):
    """Ends the run, after needs.sh's line for each, when a tool is missing."""
    if subprocess.run([HELPER, *tools], check=False).returncode != 0:
        sys.exit(1)

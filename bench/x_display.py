"""An X server of the caller's own, as tools/x-display.sh starts one for shell scripts.

Xvfb picks a free display number itself and reports it through -displayfd, so servers started at
the same moment never reach for the same number. -noreset: like a desktop's server, it stays as it
is when its last client leaves; one that resets between the program's display probe and Qt's own
connection adds its start-up to the program's. The server ends with the process that started it.
"""

import os
import select
import subprocess
import time

START_TIMEOUT_S = 20
STOP_TIMEOUT_S = 5


class PrivateX:
    """Started on construction; display names it (":N") until stop(), or the end of a with."""

    def __init__(self, *options):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["setpriv", "--pdeathsig", "TERM", "Xvfb", "-displayfd", str(write_end), "-noreset",
                 "-nolisten", "tcp", *options],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        try:
            number = read_line(read_end, START_TIMEOUT_S)
        finally:
            os.close(read_end)
        if not number:
            self.stop()
            raise RuntimeError(f"Xvfb {' '.join(options)} gave no display number")
        self.display = f":{number}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


def read_line(fd, timeout):
    """The first line written to fd, without its end; what came before EOF or the timeout."""
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        readable, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 64) if readable else b""
        if not chunk:
            break
        data += chunk
    return data.split(b"\n", 1)[0].decode()

#!/usr/bin/python3
"""Runs the built program where its session bus takes connections and never answers, under an X
server of its own. Run inside a session bus: run_hostile_start_test.py PROGRAM."""

import os
import signal
import socket
import subprocess
import sys
import threading

import run_hostile_test as hostile
from run_hostile_test import Run, ended, fail, wait_for


def start_x_server():
    """An Xvfb of its own, which names its display once it takes connections."""
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"], pass_fds=(writer,),
                              stderr=subprocess.DEVNULL)
    os.close(writer)
    with os.fdopen(reader) as names:
        number = names.readline().strip()
    os.environ["DISPLAY"] = f":{number}"
    return server, number


def serve(listener, on_connection):
    def loop():
        while True:
            try:
                on_connection(listener.accept()[0])
            except OSError:
                return
    threading.Thread(target=loop, daemon=True).start()


def silent_session_bus():
    run = Run("silent_session_bus")
    path = os.path.join(run.dir, "bus")
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(path)
    listener.listen(16)
    connections = []
    serve(listener, connections.append)
    run.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={path}"
    process = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # Long enough to be stuck in a bus call.
    if wait_for(lambda: process.poll() is not None, 30):
        return fail(run.case, f"the program ended with {process.returncode} by itself")
    process.send_signal(signal.SIGTERM)
    # A bound well past the watcher's deadline; the stuck program never ended.
    if not ended(process, 50):
        process.kill()
        fail(run.case, "SIGTERM did not end the program")
    elif "the exit did not finish in time" not in process.stderr.read().decode():
        fail(run.case, "the overdue exit did not say so")
    listener.close()
    run.close()


def main():
    server, _ = start_x_server()
    try:
        silent_session_bus()
    finally:
        server.terminate()
    if hostile.failures:
        return 1
    print("hostile start-ups: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Runs the built program where its start-up fails, its display goes before Qt connects, or its
session bus takes connections and never answers. Run inside an X display and a session bus:
run_hostile_start_test.py PROGRAM."""

import os
import signal
import socket
import subprocess
import sys
import threading

import run_hostile_test as hostile
from needs import needs
from catalog import text
from run_hostile_test import LANGUAGE, Run, box_windows, close_box, ended, fail, wait_for

NO_DISPLAY = text(LANGUAGE, "Startup", "Tessaloon: нет графического сеанса (DISPLAY и "
                  "WAYLAND_DISPLAY не заданы или дисплей недоступен).")


def blocked_settings_folder(case):
    """A run whose settings folder cannot be made: a file is in its place."""
    run = Run(case)
    os.rmdir(run.settings)
    with open(run.settings, "w") as blocking:
        blocking.write("in the way")
    return run


def settings_folder_is_a_file():
    """The failure waits in its box until closed, then ends with status 1 and its line."""
    run = blocked_settings_folder("settings_folder_is_a_file")
    process = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if not close_box():
        process.kill()
        return fail(run.case, "no box titled Tessaloon")
    if not ended(process):
        process.kill()
        return fail(run.case, "closing the box did not end the program")
    err = process.stderr.read().decode()
    reason = text(LANGUAGE, "Reason", "на месте папки лежит файл")
    if process.returncode != 1 or not (err.startswith("Tessaloon: ") and reason in err):
        fail(run.case, f"expected status 1 and the reason on standard error, got "
                       f"{process.returncode}: {err!r}")
    run.close()


def exit_while_box_shows():
    """A request while the box shows still ends the program."""
    run = blocked_settings_folder("exit_while_box_shows")
    process = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for(box_windows):
        fail(run.case, "no box titled Tessaloon")
    process.send_signal(signal.SIGTERM)
    if not ended(process, 50):
        process.kill()
        fail(run.case, "SIGTERM did not end the program while its box showed")
    run.close()


def serve(listener, on_connection):
    def loop():
        while True:
            try:
                on_connection(listener.accept()[0])
            except OSError:
                return
    threading.Thread(target=loop, daemon=True).start()


def display_lost_before_qt():
    """Behind a proxy that lets only the first X connection through: the program's own check
    passes, Qt's connection is refused."""
    run = Run("display_lost_before_qt")
    real_display = os.environ["DISPLAY"].lstrip(":")
    listener, number = tcp_display_listener()
    held = []

    def first_only(client):
        if held:
            client.close()
            return
        upstream = socket.socket(socket.AF_UNIX)
        upstream.connect(f"/tmp/.X11-unix/X{real_display}")
        held.extend((client, upstream))
        for source, sink in ((client, upstream), (upstream, client)):
            threading.Thread(target=pump, args=(source, sink), daemon=True).start()

    serve(listener, first_only)
    run.env["DISPLAY"] = f"127.0.0.1:{number}"
    process = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if not ended(process):
        process.kill()
        fail(run.case, "the program did not end")
    err = process.stderr.read().decode()
    if process.returncode != 1 or err.splitlines()[-1:] != [NO_DISPLAY]:
        fail(run.case, f"expected status 1 and the no-display line, got {process.returncode}: "
                       f"{err!r}")
    listener.close()
    run.close()


def tcp_display_listener():
    """A listener where a TCP display number's port is free, and that number."""
    for number in range(60, 100):
        listener = socket.socket()
        try:
            listener.bind(("127.0.0.1", 6000 + number))
        except OSError:
            listener.close()
            continue
        listener.listen(16)
        return listener, number
    raise RuntimeError("no free X display port")


def pump(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass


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
    # Connected, the program waits for the bus's first answer, which never comes.
    if not wait_for(lambda: connections or process.poll() is not None):
        process.kill()
        return fail(run.case, "the program did not connect to the bus")
    if process.poll() is not None:
        return fail(run.case, f"the program ended with {process.returncode} by itself: "
                              f"{process.stderr.read().decode()!r}")
    process.send_signal(signal.SIGTERM)
    # A bound well past the watcher's deadline; the stuck program never ended.
    if not ended(process, 50):
        process.kill()
        fail(run.case, "SIGTERM did not end the program")
    elif "завершение не уложилось в отведённое время" not in process.stderr.read().decode():
        fail(run.case, "the overdue exit did not say so")
    listener.close()
    run.close()


def run_cases(cases, summary):
    """Runs the cases one after the other; the exit status of the whole."""
    for case in cases:
        case()
    if hostile.failures:
        return 1
    print(f"{summary}: all checks passed")
    return 0


if __name__ == "__main__":
    needs("xdotool")
    sys.exit(run_cases((settings_folder_is_a_file, exit_while_box_shows, silent_session_bus,
                        display_lost_before_qt), "hostile start-ups"))

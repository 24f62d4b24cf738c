#!/usr/bin/python3
"""Runs the built program where its output blocks, its descriptors are closed, its settings file is
a FIFO or a copy already runs, and checks that it hands over to the running copy (or, to one that
does not answer, shows why in a box) and ends on SIGTERM or SIGHUP. Run inside an X display and a
session bus: run_hostile_test.py PROGRAM."""

import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SETTINGS_TITLE = "Tessaloon — Настройки"
failures = []


def fail(case, text):
    failures.append(f"{case}: {text}")
    print(f"FAIL {case}: {text}", flush=True)


def wait_for(predicate, tries=150):
    """Asks predicate every 0.1 s until it holds, at most tries times."""
    for _ in range(tries):
        if predicate():
            return True
        time.sleep(0.1)
    return False


def settings_window_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", SETTINGS_TITLE],
                           capture_output=True)
    return found.returncode == 0


def box_windows():
    """The shown windows titled exactly as the program's failure box is."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tessaloon$"],
                           capture_output=True, text=True)
    return found.stdout.split()


def close_box():
    """Presses Return in the program's failure box; false when none shows."""
    if not wait_for(box_windows):
        return False
    subprocess.run(["xdotool", "windowfocus", "--sync", box_windows()[0], "key", "Return"])
    return True


def instance_socket(folder):
    """The abstract socket a copy holding folder listens on: FNV-1a of its canonical path."""
    hash_value = 14695981039346656037
    for byte in os.path.realpath(folder).encode():
        hash_value = ((hash_value ^ byte) * 1099511628211) % 2**64
    return f"@Tessaloon-{hash_value:016x}"


def listening(name):
    with open("/proc/net/unix") as sockets:
        return any(line.split()[-1] == name for line in sockets.readlines()[1:]
                   if len(line.split()) > 7)


def ended(process, tries=100):
    return wait_for(lambda: process.poll() is not None, tries)


class Run:
    """A program run with a fresh APPDATA of its own."""

    def __init__(self, case):
        self.case = case
        self.dir = tempfile.mkdtemp(prefix=f"tessaloon-hostile-{case}-")
        # A session's own runtime folder: without one Qt warns, and makes one in TMPDIR and leaves it.
        self.env = dict(os.environ, APPDATA=os.path.join(self.dir, "roaming"),
                        HOME=os.path.join(self.dir, "home"),
                        XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"))
        self.settings = os.path.join(self.dir, "roaming", "Tessaloon")
        os.makedirs(self.settings)
        os.makedirs(self.env["HOME"])
        os.mkdir(self.env["XDG_RUNTIME_DIR"], 0o700)

    def start(self, **streams):
        return subprocess.Popen([sys.argv[1]], env=self.env, **streams)

    def hand_over(self, first):
        """Starts a second copy, which must ask the first to show its settings window and end."""
        if not wait_for(lambda: listening(instance_socket(self.settings)) or
                        first.poll() is not None):
            return fail(self.case, "the first copy did not claim its settings folder")
        if first.poll() is not None:
            return fail(self.case, f"the first copy ended with {first.returncode} before it "
                                   "claimed its settings folder")
        second = self.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if not ended(second, 100):
            second.kill()
            return fail(self.case, "the second copy did not end")
        if second.returncode != 0:
            fail(self.case, f"the second copy ended with {second.returncode}: "
                            f"{second.stderr.read().decode()}")
        elif not wait_for(settings_window_shown):
            fail(self.case, "the first copy did not show its settings window")
        if first.poll() is not None:
            fail(self.case, "the first copy ended")

    def end(self, process, sent=signal.SIGTERM):
        process.send_signal(sent)
        if not ended(process):
            process.kill()
            process.wait()
            return fail(self.case, f"{signal.Signals(sent).name} did not end the program")
        if process.returncode != 0:
            fail(self.case, f"{signal.Signals(sent).name} ended it with {process.returncode}")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def full_pipe():
    """A pipe nobody reads, already full: the first write to it blocks."""
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    try:
        while True:
            os.write(writer, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(writer, True)
    return reader, writer


def blocked_pipe():
    run = Run("blocked_pipe")
    reader, writer = full_pipe()
    first = run.start(stdout=writer, stderr=writer)
    run.hand_over(first)
    run.end(first)
    os.close(reader)
    os.close(writer)
    run.close()


def stopped_terminal():
    run = Run("stopped_terminal")
    master, slave = pty.openpty()
    os.write(master, b"\x13")  # Ctrl-S: the terminal stops taking output
    first = run.start(stdout=slave, stderr=slave)
    run.hand_over(first)
    run.end(first, signal.SIGHUP)
    os.close(master)
    os.close(slave)
    run.close()


def closed_descriptors():
    run = Run("closed_descriptors")
    first = run.start(stdin=subprocess.DEVNULL,
                      preexec_fn=lambda: (os.close(1), os.close(2)))
    run.hand_over(first)
    for descriptor in (1, 2):
        target = os.readlink(f"/proc/{first.pid}/fd/{descriptor}")
        if target != "/dev/null":
            fail(run.case, f"descriptor {descriptor} is {target}, not /dev/null")
    run.end(first)
    run.close()


def fifo_settings_file():
    run = Run("fifo_settings_file")
    os.mkfifo(os.path.join(run.settings, "config.json"))
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.hand_over(first)
    run.end(first)
    run.close()


def first_copy_not_answering():
    run = Run("first_copy_not_answering")
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.hand_over(first)
    first.send_signal(signal.SIGSTOP)
    second = run.start(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if not close_box():
        fail(run.case, "the second copy showed no box")
    if not ended(second):
        second.kill()
        fail(run.case, "the second copy waited for ever")
    else:
        err = second.stderr.read().decode()
        if second.returncode != 1 or err.count("\n") != 1 or not err.startswith("Tessaloon: "):
            fail(run.case, f"expected status 1 and one line, got {second.returncode}: {err!r}")
    first.send_signal(signal.SIGCONT)
    run.end(first)
    run.close()


def main():
    for case in (blocked_pipe, stopped_terminal, closed_descriptors, fifo_settings_file,
                 first_copy_not_answering):
        case()
    if failures:
        return 1
    print("hostile runs: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Runs the built program where its output blocks, its descriptors are closed, its settings file is
a FIFO or a copy already runs, and checks that it hands over to the running copy (or, to one that
does not answer, shows why in a box) and ends on SIGTERM or SIGHUP; then where the running copy is
stopped, a client is slow or another user has put sockets in the way (as root only: the other
user is nobody). Run inside an X display and a
session bus: run_hostile_test.py PROGRAM."""

import os
import pty
import socket
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from catalog import text
from needs import needs

# The runs here choose no language in their settings, so they show Russian.
LANGUAGE = "ru"
# Why a later copy ends when the copy that holds the settings folder keeps silent.
NO_ANSWER = text(LANGUAGE, "Startup", "другая копия программы заняла папку настроек, но не отвечает")
SETTINGS_TITLE = "Tessaloon — " + text(LANGUAGE, "Settings", "Настройки")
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


def close_boxes():
    """Presses Return in every failure box that shows; false, for wait_for, to go on looking."""
    for box in box_windows():
        subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"],
                       stderr=subprocess.DEVNULL)
    return False


def instance_name(folder):
    """The name a copy holding folder gives its socket: FNV-1a of the folder's canonical path."""
    hash_value = 14695981039346656037
    for byte in os.path.realpath(folder).encode():
        hash_value = ((hash_value ^ byte) * 1099511628211) % 2**64
    return f"Tessaloon-{hash_value:016x}"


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
        self.runtime(os.path.join(self.dir, "runtime"), 0o700)

    def runtime(self, folder, mode):
        """Makes folder the runs' $XDG_RUNTIME_DIR; the socket lies there when it is private."""
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, mode)
        self.env["XDG_RUNTIME_DIR"] = folder
        self.socket = os.path.join(folder if mode == 0o700 else self.settings,
                                   instance_name(self.settings))

    def start(self, **streams):
        return subprocess.Popen([sys.argv[1]], env=self.env, **streams)

    def hand_over(self, first):
        """Starts a second copy, which must ask the first to show its settings window and end."""
        if not wait_for(lambda: listening(self.socket) or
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


def stopped_first_copy():
    """Second starts against a stopped first copy, more than its backlog holds: each ends within
    its deadline with one line and status 1, and one is ended by SIGTERM while it waits."""
    run = Run("stopped_first_copy")
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.hand_over(first)
    first.send_signal(signal.SIGSTOP)
    started = time.monotonic()
    seconds = [run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) for _ in range(12)]
    waiting = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    waiting.send_signal(signal.SIGTERM)
    if not ended(waiting, 20):
        waiting.kill()
        fail(run.case, "a second copy waiting on a stopped one ignored SIGTERM")
    # Each shows why in a box, as a copy started from a menu must; the person closes them.
    wait_for(lambda: all(second.poll() is not None for second in seconds) or close_boxes())
    for second in seconds:
        if not ended(second, 100):
            second.kill()
            fail(run.case, "a second copy waited for ever")
            continue
        err = second.stderr.read().decode()
        if second.returncode != 1 or NO_ANSWER not in err or err.count("\n") != 1:
            fail(run.case, f"expected status 1 and one line, got {second.returncode}: {err!r}")
    print(f"{run.case}: 12 second copies ended after {time.monotonic() - started:.1f} s, "
          f"SIGTERM ended a waiting one with {waiting.returncode}", flush=True)
    first.send_signal(signal.SIGCONT)
    run.end(first)
    run.close()


def slow_client():
    """A client that sends a byte every 0.9 s keeps no second copy from handing over (the first
    copy drops it once its time for a request is up)."""
    run = Run("slow_client")
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.hand_over(first)
    slow = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    slow.connect(run.socket)
    dribbled = time.monotonic()
    dropped = None
    for _ in range(3):
        try:
            slow.send(b"o")
        except OSError:
            dropped = dropped or time.monotonic() - dribbled
        started = time.monotonic()
        second = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if not ended(second, 100):
            second.kill()
            fail(run.case, "a second copy did not end")
        elif second.returncode != 0:
            fail(run.case, f"a second copy ended with {second.returncode} while a client was slow: "
                           f"{second.stderr.read().decode()!r}")
        print(f"{run.case}: a second copy handed over in {time.monotonic() - started:.2f} s "
              f"{time.monotonic() - dribbled:.1f} s into the slow client", flush=True)
        time.sleep(max(0.0, 0.9 - (time.monotonic() - started)))
    if dropped:
        print(f"{run.case}: the slow client was dropped within {dropped:.1f} s", flush=True)
    slow.close()
    run.end(first)
    run.close()


def as_nobody(serve):
    """Forks a child that becomes the user nobody and runs serve(ready) there; once it writes to
    ready, returns its pid."""
    reader, writer = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(reader)
        try:
            os.setgid(65534)
            os.setuid(65534)
            serve(writer)
        finally:
            os._exit(1)
    os.close(writer)
    ready = os.read(reader, 1)
    os.close(reader)
    return child if ready else None


def answer_ok(address, ready, replace=False):
    """Listens at address, as a squatter that answers "ok" to anyone."""
    if replace:
        os.unlink(address)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(address)
    listener.listen(8)
    os.write(ready, b"r")
    while True:
        connection, _ = listener.accept()
        connection.sendall(b"ok\n")
        connection.close()


def squatters(addresses):
    return [as_nobody(lambda ready, address=address: answer_ok(address, ready))
            for address in addresses]


def end_squatters(pids):
    for pid in pids:
        if pid:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)


def owner(path):
    try:
        return os.stat(path).st_uid
    except FileNotFoundError:
        return None


def squatted_sockets():
    """Another user answers "ok" on every place the socket could be, the old abstract name
    included: the program runs all the same and later copies reach it, not the squatters; a
    squatter that replaces its socket afterwards is not believed."""
    run = Run("squatted_sockets")
    for folder in (run.dir, os.path.dirname(run.settings)):
        os.chmod(folder, 0o755)
    shared = os.path.join(run.dir, "shared-runtime")
    run.runtime(shared, 0o1777)
    os.chmod(run.settings, 0o777)
    name = instance_name(run.settings)
    pids = squatters(["\0" + name, os.path.join(shared, name), run.socket])
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if ended(first, 30):
        fail(run.case, f"the squatters stopped the program: {first.returncode} "
                       f"{first.stderr.read().decode()!r}")
    elif not wait_for(lambda: owner(run.socket) == os.geteuid()):
        fail(run.case, "the program did not take its socket's place from the squatter")
    else:
        run.hand_over(first)
        pids.append(as_nobody(lambda ready: answer_ok(run.socket, ready, replace=True)))
        second = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        close_box()
        if not ended(second, 100):
            second.kill()
            fail(run.case, "the second copy did not end")
        elif second.returncode != 1 or NO_ANSWER not in second.stderr.read().decode():
            fail(run.case, f"a squatter's \"ok\" was believed: status {second.returncode}")
        run.end(first)
    end_squatters(pids)
    run.close()


def main():
    cases = [blocked_pipe, stopped_terminal, closed_descriptors, fifo_settings_file,
             first_copy_not_answering, stopped_first_copy, slow_client]
    if os.geteuid() == 0:
        cases.append(squatted_sockets)
    else:
        print("squatted_sockets: skipped, needs root to play another user", flush=True)
    for case in cases:
        case()
    if failures:
        return 1
    print("hostile runs: all checks passed")
    return 0


if __name__ == "__main__":
    needs("xdotool")
    sys.exit(main())

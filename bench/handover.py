#!/usr/bin/python3
"""Two copies on one settings folder, pause clicks over D-Bus, and exits with a blocked output.

Usage: bench/handover.sh [clicks, default 1000] [exit runs, default 5] [--program PATH]

In one session (Xvfb, a private bus, bench/watcher.py as the tray host) it starts the program,
starts a second copy on the same folder (and one more every 100 clicks), which must hand over and
end, clicks the pause item over com.canonical.dbusmenu while a reader parses config.json as fast
as it can, and samples the first copy's memory. Then, in fresh folders, it starts the program with
its standard output on a full pipe nobody reads, sends SIGTERM and times the exit. It prints the
figures; it asserts nothing.
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import dbus

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_DIR = os.path.dirname(BENCH_DIR)
sys.path.insert(0, os.path.join(REPO_DIR, "tests", "e2e"))

from footprint import XVFB_SERVER_ARGS, read_smaps_rollup
from x_display import PrivateX

from run_hostile_test import full_pipe  # the tests' pipe that nobody reads

WATCHER = os.path.join(BENCH_DIR, "watcher.py")
PAUSE_LABEL = "На паузе"
# Where "Тест уведомления" lies in the settings window at its size as shown.
TEST_BUTTON = (174, 248)


def log(message):
    print(message, file=sys.stderr, flush=True)


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.02)
    return None


def fresh_env(root):
    env = dict(os.environ, APPDATA=os.path.join(root, "roaming"), HOME=os.path.join(root, "home"))
    os.makedirs(env["HOME"], exist_ok=True)
    return env


def item_name(watcher_log, pid):
    """The bus name the program's tray item registered under, once the watcher has logged it."""
    if not os.path.exists(watcher_log):
        return None
    with open(watcher_log) as lines:
        for line in lines:
            service = line.split()[2]
            if service.startswith(f"org.kde.StatusNotifierItem-{pid}-"):
                return service
    return None


def pause_item(menu):
    _, layout = menu.GetLayout(0, -1, ["label"])
    for child in layout[2]:
        if child[1].get("label") == PAUSE_LABEL:
            return int(child[0])
    raise RuntimeError("no pause item in the menu")


class Reader(threading.Thread):
    """Parses the settings file over and over; counts reads that are not one whole record."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.reads = 0
        self.invalid = 0
        self.running = True

    def run(self):
        while self.running:
            try:
                with open(self.path, "rb") as file:
                    text = file.read()
            except FileNotFoundError:
                continue
            self.reads += 1
            try:
                record = json.loads(text)
                if not isinstance(record, dict) or len(record) != 4:
                    self.invalid += 1
            except ValueError:
                self.invalid += 1


def hand_over(program, env):
    """A second copy on the same folder: its status and how long it took to end."""
    started = time.monotonic()
    second = subprocess.run([program], env=env, capture_output=True, timeout=10)
    return second.returncode, time.monotonic() - started, second.stderr.decode()


def click_run(program, clicks, workdir):
    env = fresh_env(os.path.join(workdir, "clicks"))
    watcher_log = os.path.join(workdir, "watcher.log")
    first = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL)
    try:
        name = wait_for(lambda: item_name(watcher_log, first.pid), 20)
        if not name:
            log("the program's tray item never registered")
            return
        bus = dbus.SessionBus()
        menu = dbus.Interface(bus.get_object(name, "/MenuBar"), "com.canonical.dbusmenu")
        pause = pause_item(menu)
        handovers = [hand_over(program, env)]
        config = os.path.join(env["APPDATA"], "Tessaloon", "config.json")
        menu.Event(pause, "clicked", dbus.Int32(0), dbus.UInt32(0))
        reader = Reader(config)
        reader.start()
        memory = [read_smaps_rollup(first.pid)]
        started = time.monotonic()
        for click in range(1, clicks + 1):
            menu.Event(pause, "clicked", dbus.Int32(0), dbus.UInt32(0))
            if click % 100 == 0:
                handovers.append(hand_over(program, env))
                memory.append(read_smaps_rollup(first.pid))
        clicking = time.monotonic() - started
        reader.running = False
        reader.join()
        alive = first.poll() is None
    finally:
        first.terminate()
        first.wait(10)

    statuses = sorted({status for status, _, _ in handovers})
    times = [seconds for _, seconds, _ in handovers]
    print(f"pause clicks: {clicks} in {clicking:.1f} s; the first copy "
          f"{'still ran' if alive else 'had ended'}")
    print(f"settings file reads: {reader.reads}, invalid: {reader.invalid}")
    print(f"hand-overs: {len(handovers)}, statuses {statuses}, time to end median "
          f"{statistics.median(times) * 1000:.0f} ms (range {min(times) * 1000:.0f}-"
          f"{max(times) * 1000:.0f} ms)")
    for key in ("Rss", "Pss", "Anonymous"):
        series = [figures[key] for figures in memory]
        print(f"{key} KiB every 100 clicks: {' '.join(str(value) for value in series)}")


def exit_run(program, workdir, index):
    """Seconds from SIGTERM to the end of a copy whose output blocks, and its status."""
    env = fresh_env(os.path.join(workdir, f"exit-{index}"))
    watcher_log = os.path.join(workdir, "watcher.log")
    reader, writer = full_pipe()
    program_run = subprocess.Popen([program], env=env, stdout=writer, stderr=writer)
    try:
        if not wait_for(lambda: item_name(watcher_log, program_run.pid), 20):
            return None
        started = time.monotonic()
        program_run.send_signal(signal.SIGTERM)
        program_run.wait(30)
        return time.monotonic() - started, program_run.returncode
    except subprocess.TimeoutExpired:
        program_run.kill()
        program_run.wait()
        return float("inf"), None
    finally:
        os.close(reader)
        os.close(writer)


def drop_run(program, workdir, clicks):
    """Clicks the settings window's test button while the output blocks, then lets the output go:
    how many reminder lines came through, and what the drop line said."""
    env = fresh_env(os.path.join(workdir, "drops"))
    reader, writer = full_pipe()
    first = subprocess.Popen([program], env=env, stdout=writer, stderr=subprocess.PIPE)
    os.close(writer)
    try:
        if not wait_for(lambda: os.path.exists(os.path.join(env["APPDATA"], "Tessaloon",
                                                            "instance.lock")), 20):
            return log("the program did not start")
        time.sleep(1)
        hand_over(program, env)
        window = wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "Tessaloon — Настройки"],
            capture_output=True, text=True).stdout.split(), 10)
        if not window:
            return log("the settings window did not open")
        started = time.monotonic()
        subprocess.run(["xdotool", "mousemove", "--window", window[0], str(TEST_BUTTON[0]),
                        str(TEST_BUTTON[1]), "click", "--repeat", str(clicks), "--delay", "1", "1"])
        clicking = time.monotonic() - started
        responsive = hand_over(program, env)[0] == 0
        drained = []
        threading.Thread(target=lambda: drained.extend(iter(lambda: os.read(reader, 65536), b"")),
                         daemon=True).start()
        errors = []
        threading.Thread(target=lambda: errors.extend(first.stderr), daemon=True).start()
        dropped = wait_for(lambda: [line.decode().strip() for line in errors
                                    if b"lines dropped" in line], 10)
        first.send_signal(signal.SIGTERM)
        first.wait(10)
        lines = b"".join(drained).count(b"\n[")
        print(f"test clicks with a blocked output: {clicks} in {clicking:.1f} s, the program "
              f"{'answered' if responsive else 'did not answer'} a second copy after them")
        print(f"reminder lines that came through once the output moved: {lines}; "
              f"standard error said: {dropped!r}")
    finally:
        if first.poll() is None:
            first.kill()
        os.close(reader)


def session_main(args):
    workdir = args.workdir
    watcher = subprocess.Popen([sys.executable, WATCHER, os.path.join(workdir, "watcher.log")],
                               stdout=subprocess.PIPE)
    try:
        ready, _, _ = select.select([watcher.stdout], [], [], 20)
        if not ready or watcher.stdout.readline().strip() != b"ready":
            log("the watcher did not start")
            return 1
        click_run(args.program, args.clicks, workdir)
        drop_run(args.program, workdir, 1500)
        runs = [exit_run(args.program, workdir, index) for index in range(args.exit_runs)]
        times = [run[0] for run in runs if run]
        statuses = sorted({run[1] for run in runs if run}, key=str)
        if times:
            print(f"exit with a blocked output: median {statistics.median(times) * 1000:.0f} ms "
                  f"(range {min(times) * 1000:.0f}-{max(times) * 1000:.0f} ms) over "
                  f"{len(times)} runs, statuses {statuses}")
        return 0
    finally:
        watcher.terminate()
        watcher.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("clicks", nargs="?", type=int, default=1000)
    parser.add_argument("exit_runs", nargs="?", type=int, default=5)
    parser.add_argument("--program", default=os.path.join(REPO_DIR, "build/default/tessaloon"))
    parser.add_argument("--inside", metavar="WORKDIR", dest="workdir")
    args = parser.parse_args()
    if args.workdir:
        return session_main(args)
    workdir = tempfile.mkdtemp(prefix="tessaloon-handover-")
    try:
        command = [sys.executable, os.path.abspath(__file__), str(args.clicks), str(args.exit_runs),
                   "--program", os.path.abspath(args.program), "--inside", workdir]
        # The bus inside the display, so that services it starts (a notification server) find it.
        with PrivateX(*XVFB_SERVER_ARGS) as x_server:
            return subprocess.run(["dbus-run-session", "--"] + command,
                                  env=dict(os.environ, DISPLAY=x_server.display)).returncode
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

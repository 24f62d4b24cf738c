#!/usr/bin/python3
"""Idle footprint and start-up time of tessaloon against a bare Qt skeleton.

Usage: bench/footprint.sh [runs, default 3] [seconds, default 60] [options]
See bench/README.md for what each figure means and how it is taken.
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from x_display import PrivateX

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_DIR = os.path.dirname(BENCH_DIR)
WATCHER = os.path.join(BENCH_DIR, "watcher.py")
XVFB_SERVER_ARGS = ("-screen", "0", "1024x768x24")
POLL_INTERVAL_MS = 150
LAUNCH_TIMEOUT_S = 20
SAMPLE_INTERVAL_S = 0.0002
# Kept below the settle time, so the sampling never reaches into an idle window.
LOOP_TIMEOUT_S = 4.0
STOP_TIMEOUT_S = 5
CLK_TCK = os.sysconf("SC_CLK_TCK")

# The skeletons: the polling one (a 150 ms poll and a once-a-second thread) and a timer-free one.
SKELETONS = ("skeleton", "timer-free")
# Figure key -> (the skeleton compared with, the program's ceiling as a multiple of its figure).
TARGETS = {"cpu": ("timer-free", 1.2), "anon": ("skeleton", 1.5), "startup": ("skeleton", 1.5)}
# Figure key -> the program's ceiling itself.
ABSOLUTE_TARGETS = {"csw": 0.1}
# The settings window's title, as the menu click should bring it up.
SETTINGS_TITLE = "Tessaloon — Настройки"
CLICK_TIMEOUT_S = 10


def log(message):
    print(message, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- inside one session


def session_main(workdir, command):
    """Runs inside dbus-run-session on the session's display: the watcher first, then the target."""
    watcher = subprocess.Popen(
        [sys.executable, WATCHER, os.path.join(workdir, "watcher.log")],
        stdout=subprocess.PIPE,
    )
    try:
        ready, _, _ = select.select([watcher.stdout], [], [], LAUNCH_TIMEOUT_S)
        if not ready or watcher.stdout.readline().strip() != b"ready":
            print("the watcher did not start", file=sys.stderr)
            return 1
        # What the outer process needs to reach this session's display and bus.
        reach = {name: os.environ.get(name, "")
                 for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        with open(os.path.join(workdir, "session.json"), "w") as out:
            json.dump(reach, out)
        return run_target(workdir, command)
    finally:
        watcher.terminate()
        watcher.wait()


def run_target(workdir, command):
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            os.dup2(write_end, 1)
            os.close(write_end)
            exec_time = time.monotonic()
            write_stamp(os.path.join(workdir, "exec"), f"{os.getpid()} {exec_time:.6f}")
            os.execv(command[0], command)
        finally:
            os._exit(127)
    os.close(write_end)
    watch_start_up(pid, read_end, workdir)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


def write_stamp(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    os.write(fd, f"{text}\n".encode())
    os.close(fd)


def watch_start_up(pid, output, workdir):
    """Copies the target's standard output to stdout.log, stamping its first line and the moment
    its main thread first sleeps on the 150 ms timer; gives up on the latter after a while."""
    deadline = time.monotonic() + LOOP_TIMEOUT_S
    looking = True
    first_line_seen = False
    with open(os.path.join(workdir, "stdout.log"), "wb") as copy:
        while True:
            readable, _, _ = select.select([output], [], [], SAMPLE_INTERVAL_S if looking else None)
            if readable:
                data = os.read(output, 65536)
                if not data:
                    break
                if not first_line_seen and b"\n" in data:
                    write_stamp(os.path.join(workdir, "first_line"), f"{time.monotonic():.6f}")
                    first_line_seen = True
                copy.write(data)
            if looking:
                waiting = poll_timeout_ms(pid)
                if waiting is not None and 0 < waiting <= POLL_INTERVAL_MS:
                    write_stamp(os.path.join(workdir, "loop"), f"{time.monotonic():.6f} {waiting:g}")
                    looking = False
                elif time.monotonic() > deadline:
                    looking = False
    os.close(output)


POLL_SYSCALL = 7
PPOLL_SYSCALL = 271


def poll_timeout_ms(tid):
    """The timeout in ms of the poll or ppoll the thread is blocked in, or None (x86-64)."""
    try:
        with open(f"/proc/{tid}/syscall") as current:
            words = current.read().split()
        number = int(words[0])
        if number == POLL_SYSCALL:
            return int(words[3], 16) if int(words[3], 16) < 2**31 else -1
        if number == PPOLL_SYSCALL and int(words[3], 16):
            with open(f"/proc/{tid}/mem", "rb") as memory:
                memory.seek(int(words[3], 16))
                seconds, nanoseconds = struct.unpack("qq", memory.read(16))
            return seconds * 1000 + nanoseconds / 1e6
    except (OSError, ValueError, IndexError, struct.error):
        pass  # running, gone, or not in a system call
    return None


# ---------------------------------------------------------------- building


def run_quietly(command, cwd):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        sys.stderr.write(done.stdout.decode(errors="replace"))
        raise SystemExit(f"failed: {' '.join(command)}")


def build_program():
    if not os.path.exists(os.path.join(REPO_DIR, "build/default/build.ninja")):
        log("configuring the program (cmake --preset default)")
        run_quietly(["cmake", "--preset", "default"], REPO_DIR)
    log("building the program")
    run_quietly(["cmake", "--build", "--preset", "default", "--target", "tessaloon"], REPO_DIR)
    return os.path.join(REPO_DIR, "build/default/tessaloon")


def build_skeleton():
    build_dir = os.path.join(REPO_DIR, "build/bench-skeleton")
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        run_quietly(
            ["cmake", "-S", os.path.join(BENCH_DIR, "skeleton"), "-B", build_dir, "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
            REPO_DIR,
        )
    log("building the skeleton")
    run_quietly(["cmake", "--build", build_dir], REPO_DIR)
    return os.path.join(build_dir, "skeleton")


def stripped_size(binary, scratch):
    copy = os.path.join(scratch, os.path.basename(binary) + ".stripped")
    shutil.copyfile(binary, copy)
    run_quietly(["strip", "--strip-all", copy], scratch)
    return os.path.getsize(copy)


# ---------------------------------------------------------------- /proc readings


def read_cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # Fields after the command name start at field 3 (state): utime is 14, stime 15.
    return int(fields[11]) + int(fields[12])


def read_threads(pid):
    """tid -> (name, context switches, nanoseconds on a CPU) for every live thread."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                lines = dict(line.split(":", 1) for line in status if ":" in line)
            with open(f"/proc/{pid}/task/{tid}/schedstat") as schedstat:
                cpu_ns = int(schedstat.read().split()[0])
        except FileNotFoundError:
            continue  # the thread ended while being read
        switches = int(lines["voluntary_ctxt_switches"]) + int(
            lines["nonvoluntary_ctxt_switches"]
        )
        threads[int(tid)] = (lines["Name"].strip(), switches, cpu_ns)
    return threads


def read_smaps_rollup(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                values[parts[0].rstrip(":")] = int(parts[1])
    return values


class Sample:
    def __init__(self, pid):
        self.time = time.monotonic()
        self.cpu_ticks = read_cpu_ticks(pid)
        self.threads = read_threads(pid)


def thread_labels(per_thread, pid):
    """(label, rate) per thread: "main" for the main thread, the name with #2, #3... for threads
    that share one (unnamed threads take the process's), in the order they were made."""
    labelled, seen = [], {}
    for tid, name, rate, _ in per_thread:
        if tid == pid:
            labelled.append(("main", rate))
            continue
        seen[name] = seen.get(name, 0) + 1
        labelled.append((name if seen[name] == 1 else f"{name}#{seen[name]}", rate))
    return labelled


def idle_figures(start, end, pid):
    elapsed = end.time - start.time
    lost = sorted(set(start.threads) - set(end.threads))
    per_thread = []
    for tid, (name, switches, cpu_ns) in sorted(end.threads.items()):
        _, switches0, cpu_ns0 = start.threads.get(tid, (name, 0, 0))
        per_thread.append((tid, name, (switches - switches0) / elapsed, cpu_ns - cpu_ns0))
    rollup = read_smaps_rollup(pid)
    return {
        "cpu": 100.0 * (end.cpu_ticks - start.cpu_ticks) / CLK_TCK / elapsed,
        "cpu_sched": 100.0 * sum(t[3] for t in per_thread) / 1e9 / elapsed,
        "csw": sum(t[2] for t in per_thread),
        "pss": rollup["Pss"] / 1024.0,
        "anon": rollup["Anonymous"] / 1024.0,
        "threads": len(end.threads),
        "per_thread": thread_labels(per_thread, pid),
        "threads_lost": len(lost),
    }


# ---------------------------------------------------------------- one target in its own session


LIVE_SESSIONS = []


def read_stamp(path):
    """The first line of a stamp file split into words, or None while it is not written."""
    try:
        with open(path) as stamp:
            line = stamp.readline()
    except FileNotFoundError:
        return None
    return line.split() if line.endswith("\n") else None


class Session:
    """One target under its own X server, session bus, watcher, HOME, APPDATA and runtime dir."""

    def __init__(self, kind, binary, workdir, command, settings=None):
        self.kind = kind
        self.binary = os.path.realpath(binary)
        self.workdir = workdir
        self.command = command
        self.settings = settings  # the program's config.json, as a dict; none: no file
        self.x_server = None
        self.process = None
        self.pid = None
        self.exec_time = None

    def path(self, name):
        return os.path.join(self.workdir, name)

    def start(self):
        os.makedirs(self.workdir)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        for name in ("home", "appdata", "runtime", "tmp"):
            os.mkdir(self.path(name), 0o700)
        if self.settings is not None:
            os.mkdir(self.path("appdata/Tessaloon"))
            with open(self.path("appdata/Tessaloon/config.json"), "w") as config:
                json.dump(self.settings, config)
        env.update(HOME=self.path("home"), APPDATA=self.path("appdata"),
                   XDG_RUNTIME_DIR=self.path("runtime"), TMPDIR=self.path("tmp"))
        self.x_server = PrivateX(*XVFB_SERVER_ARGS)
        env.update(DISPLAY=self.x_server.display)
        with open(self.path("session.log"), "wb") as session_log:
            self.process = subprocess.Popen(
                ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside",
                 self.workdir, "--", *self.command],
                env=env, stdin=subprocess.DEVNULL, stdout=session_log, stderr=session_log,
                start_new_session=True,
            )
        LIVE_SESSIONS.append(self)
        stamp = self.wait_for(lambda: read_stamp(self.path("exec")), LAUNCH_TIMEOUT_S)
        if not stamp:
            self.stop()
            raise RuntimeError(f"{self.kind} did not start; see {self.path('session.log')}")
        self.pid, self.exec_time = int(stamp[0]), float(stamp[1])
        return self

    def wait_for(self, probe, timeout):
        deadline = time.monotonic() + timeout
        while True:
            found = probe()
            if found or time.monotonic() >= deadline or self.process.poll() is not None:
                return found
            time.sleep(0.01)

    def stamp_after_exec(self, name, timeout):
        stamp = read_stamp(self.path(name))
        if not stamp:
            return None
        elapsed = float(stamp[0]) - self.exec_time
        return elapsed if elapsed <= timeout else None

    def registration_time(self, timeout):
        return self.stamp_after_exec("watcher.log", timeout)

    def first_line_time(self, timeout):
        return self.stamp_after_exec("first_line", timeout)

    def loop_time(self):
        return self.stamp_after_exec("loop", LOOP_TIMEOUT_S)

    def click_to_window(self):
        """Seconds from the dbusmenu click on "Открыть настройки" to the settings window mapped on
        the session's display, or None."""
        import dbus
        with open(self.path("session.json")) as reach_file:
            reach = json.load(reach_file)
        stamp = read_stamp(self.path("watcher.log"))
        if not stamp:
            return None
        env = dict(os.environ, **reach)
        # Line-buffered, so each event reaches the pipe as it happens.
        watching = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            time.sleep(0.5)  # xev selects the root's events before the click
            bus = dbus.bus.BusConnection(reach["DBUS_SESSION_BUS_ADDRESS"])
            menu = bus.get_object(stamp[2], "/MenuBar")
            clicked = time.monotonic()
            menu.Event(dbus.Int32(1), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                       dbus_interface="com.canonical.dbusmenu")
            deadline = clicked + CLICK_TIMEOUT_S
            seen = b""
            while time.monotonic() < deadline:
                readable, _, _ = select.select([watching.stdout], [], [], 0.5)
                if readable:
                    seen += os.read(watching.stdout.fileno(), 65536)
                    if b"MapNotify" in seen:
                        return time.monotonic() - clicked
            return None
        finally:
            watching.terminate()
            watching.wait()

    def check_alive(self):
        if os.path.realpath(f"/proc/{self.pid}/exe") != self.binary:
            raise RuntimeError(f"{self.kind} is no longer running; see {self.workdir}")

    def stop(self):
        if self.process.poll() is None and self.pid:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            log(f"{self.kind} did not end within {STOP_TIMEOUT_S} s of SIGTERM; killing its session")
        # Sweeps whatever is left in the session's own group (bus, watcher).
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.process.wait(STOP_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                continue
        self.x_server.stop()
        if self in LIVE_SESSIONS:
            LIVE_SESSIONS.remove(self)


# ---------------------------------------------------------------- the runs


def idle_run(targets, run_dir, args):
    """Starts each target in turn, lets all settle, then watches them over one common window."""
    sessions = []
    try:
        for kind, command in targets:
            session = Session(kind, command[0], os.path.join(run_dir, kind), command).start()
            sessions.append(session)
            # The next target starts once this one is up, so their start-ups do not compete.
            markers = ["loop", "watcher.log" if kind == "program" else "first_line"]
            session.wait_for(lambda: all(read_stamp(session.path(m)) for m in markers),
                             args.settle)
        settle_end = max(s.exec_time for s in sessions) + args.settle
        time.sleep(max(0.0, settle_end - time.monotonic()))
        for session in sessions:
            session.check_alive()
        starts = [Sample(s.pid) for s in sessions]
        time.sleep(args.seconds)
        ends = [Sample(s.pid) for s in sessions]
        figures = {}
        for session, start, end in zip(sessions, starts, ends):
            session.check_alive()
            result = idle_figures(start, end, session.pid)
            if session.kind == "program":
                result["startup"] = session.registration_time(args.reg_timeout)
                result["click"] = session.click_to_window()
            else:
                result["startup"] = session.first_line_time(args.reg_timeout)
                result["click"] = None
            result["loop"] = session.loop_time()
            figures[session.kind] = result
        return figures
    finally:
        for session in sessions:
            session.stop()


# ---------------------------------------------------------------- the table


FIGURES = [
    # key, label, unit format
    ("cpu", "idle CPU, % of one core (stat ticks)", "{:.3f}"),
    ("cpu_sched", "idle CPU, % of one core (schedstat ns)", "{:.4f}"),
    ("csw", "context switches per second, all threads", "{:.2f}"),
    ("pss", "PSS, MiB", "{:.2f}"),
    ("anon", "anonymous memory, MiB", "{:.2f}"),
    ("threads", "threads", "{:.0f}"),
    ("startup", "start-up: exec to tray registration*, ms", "{:.1f}"),
    ("loop", "exec to event loop sleeping on the poll, ms", "{:.1f}"),
    ("click", "menu click to settings window mapped, ms", "{:.1f}"),
    ("size", "stripped binary, KiB", "{:.0f}"),
]
SCALE = {"startup": 1000.0, "loop": 1000.0, "click": 1000.0, "size": 1 / 1024.0}
TARGET_OF_ROW = {"cpu": "cpu", "cpu_sched": "cpu", "csw": "csw", "anon": "anon",
                 "startup": "startup"}
KINDS = ("program",) + SKELETONS


def summary(values, fmt, scale):
    present = [v * scale for v in values if v is not None]
    if not present:
        return None, "n/a"
    median = statistics.median(present)
    text = fmt.format(median)
    if len(present) > 1:
        text += f" ({fmt.format(min(present))}–{fmt.format(max(present))})"
    if len(present) < len(values):
        text += f" [{len(values) - len(present)} n/a]"
    return median, text


def verdict_of(key, medians):
    """(target text, verdict) of a row: against a skeleton's median or an absolute ceiling."""
    target_key = TARGET_OF_ROW.get(key)
    program = medians["program"]
    if target_key in ABSOLUTE_TARGETS:
        ceiling = ABSOLUTE_TARGETS[target_key]
        verdict = "n/a" if program is None else ("PASS" if program <= ceiling else "MISS")
        return f"<={ceiling:g}", verdict
    if target_key in TARGETS:
        reference, ratio = TARGETS[target_key]
        base = medians[reference]
        text = f"<={ratio}x {'tf' if reference == 'timer-free' else 'sk'}"
        if program is None or not base:
            return text, "n/a"
        return text, "PASS" if program / base <= ratio else "MISS"
    return "", ""


def print_table(results, runs, seconds):
    print(f"\nIdle footprint over {seconds:g} s, median (min–max) of {runs} runs\n")
    header = (f"{'figure':<44} {'program':<24} {'skeleton (polling)':<24} {'timer-free':<24} "
              f"{'x sk':>6} {'x tf':>6}  {'target':>11}  verdict")
    print(header)
    print("-" * len(header))
    for key, label, fmt in FIGURES:
        scale = SCALE.get(key, 1.0)
        medians, texts = {}, {}
        for kind in KINDS:
            medians[kind], texts[kind] = summary(results[kind][key], fmt, scale)
        ratios = []
        for kind in SKELETONS:
            base = medians[kind]
            ok = medians["program"] is not None and base
            ratios.append(f"{medians['program'] / base:.2f}x" if ok else "n/a")
        target_text, verdict = verdict_of(key, medians)
        print(f"{label:<44} {texts['program']:<24} {texts['skeleton']:<24} "
              f"{texts['timer-free']:<24} {ratios[0]:>6} {ratios[1]:>6}  {target_text:>11}  "
              f"{verdict}")
    print("* skeletons: exec to their first event-loop pass; n/a: nothing registered within the "
          "timeout")
    print("x sk, x tf: the program's median over the polling and the timer-free skeleton's")


def print_thread_rates(kind, runs):
    """One line of a target's wake-ups per second by thread, medians over runs, each run a list
    of (thread label, rate)."""
    by_name = {}
    for run in runs:
        for name, rate in run:
            by_name.setdefault(name, []).append(rate)
    listed = ", ".join(f"{name} {statistics.median(rates):.4f}"
                       for name, rates in sorted(by_name.items()))
    print(f"  {kind:<10} {listed}")


def print_threads(results):
    print("\nWake-ups (context switches) per second by thread, median over the runs:")
    for kind in KINDS:
        print_thread_rates(kind, results[kind]["per_thread"])
    lost = sum(sum(results[kind]["threads_lost"]) for kind in results)
    if lost:
        print(f"  note: {lost} thread(s) ended inside a window; their switches are not counted")


# ---------------------------------------------------------------- main


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runs", nargs="?", type=int, default=3, help="runs of each (3)")
    parser.add_argument("seconds", nargs="?", type=float, default=60.0,
                        help="length of the idle window in seconds (60)")
    parser.add_argument("--program", help="the program's binary (default: build it)")
    parser.add_argument("--settle", type=float, default=5.0,
                        help="seconds from exec to the start of the window (5)")
    parser.add_argument("--reg-timeout", type=float, default=10.0,
                        help="seconds from exec after which start-up counts as n/a (10)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--json", help="also write every run's figures to this file")
    args = parser.parse_args()
    if args.runs < 1 or args.seconds <= 0:
        parser.error("runs and seconds must be positive")
    return args


def check_tools():
    missing = [tool for tool in ("Xvfb", "setpriv", "dbus-run-session", "strip", "cmake", "xev")
               if not shutil.which(tool)]
    if missing:
        raise SystemExit(f"missing tools: {', '.join(missing)}")
    try:
        import dbus  # noqa: F401  (the watcher runs under this same interpreter)
        from gi.repository import GLib  # noqa: F401
    except ImportError:
        raise SystemExit(f"{sys.executable} lacks python3-dbus or python3-gi; use /usr/bin/python3")


def exit_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


def main():
    args = parse_args()
    check_tools()
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, exit_on_signal)
    program = os.path.abspath(args.program) if args.program else build_program()
    if not os.access(program, os.X_OK):
        raise SystemExit(f"not an executable: {program}")
    skeleton = build_skeleton()
    scratch = tempfile.mkdtemp(prefix="tessaloon-bench-")
    results = {kind: {key: [] for key, _, _ in FIGURES} for kind in KINDS}
    for kind in results:
        results[kind].update(per_thread=[], threads_lost=[])
    try:
        results["program"]["size"] = [stripped_size(program, scratch)]
        results["skeleton"]["size"] = [stripped_size(skeleton, scratch)]
        results["timer-free"]["size"] = results["skeleton"]["size"]
        commands = [("program", [program]), ("skeleton", [skeleton]),
                    ("timer-free", [skeleton, "--timer-free"])]
        for run in range(args.runs):
            # Each takes its turn at starting first.
            targets = commands[run % 3:] + commands[:run % 3]
            run_dir = os.path.join(scratch, f"run{run + 1}")
            log(f"run {run + 1}/{args.runs}: idle window of {args.seconds:g} s")
            for kind, figures in idle_run(targets, run_dir, args).items():
                for key, value in figures.items():
                    results[kind][key].append(value)
        print_table(results, args.runs, args.seconds)
        print_threads(results)
        if args.json:
            with open(args.json, "w") as out:
                json.dump(results, out, indent=1)
    finally:
        for session in list(LIVE_SESSIONS):
            session.stop()
        if args.keep:
            log(f"scratch kept in {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[1] == "--inside" and sys.argv[3] == "--":
        sys.exit(session_main(sys.argv[2], sys.argv[4:]))
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)

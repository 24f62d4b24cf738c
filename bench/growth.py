#!/usr/bin/python3
"""What a long use costs: a history of 0, 20,000 and 200,000 rows, each window opened and closed
400 times, and a person away for 25 minutes, beside the timer-free skeleton.

Usage: bench/growth.sh [runs, default 5] [away minutes, default 25] [--keep] [--json FILE]
See bench/README.md for what each figure means and how it is taken.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import footprint
from footprint import LIVE_SESSIONS, Sample, Session, idle_figures, log, read_stamp, run_quietly
from x_display import PrivateX

BENCH_DIR = footprint.BENCH_DIR
REPO_DIR = footprint.REPO_DIR
BUILD_DIR = os.path.join(REPO_DIR, "build/bench")
ICON_FILE = os.path.join(REPO_DIR, "assets/icon.ico")
WINDOW_CYCLES = 400
WINDOWS = ("settings", "library", "statistics")
# The first reminder falls due this long after the start; the input has rested as long by then,
# so the program takes the person for away from that step on.
FIRST_DUE_MIN = 6
SETTINGS = {"intervals_min": {"movement": 30, "eye": FIRST_DUE_MIN, "posture": 60, "water": 45}}
# From the first reminder's step to the start of the window, so that every session is away.
AWAY_MARGIN_S = 30
START_TIMEOUT_S = 10
# The threads of a run before any question to the system (see the table in src/app.h).
BASE_THREADS = 8


# ---------------------------------------------------------------- building


def build():
    if not os.path.exists(os.path.join(BUILD_DIR, "build.ninja")):
        log("configuring build/bench")
        run_quietly(["cmake", "-S", REPO_DIR, "-B", BUILD_DIR, "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTESSALOON_BENCH=ON"], REPO_DIR)
    log("building the program and its benches")
    run_quietly(["cmake", "--build", BUILD_DIR, "-j", "4", "--target", "tessaloon",
                 "tessaloon_history_growth", "tessaloon_window_cycles"], REPO_DIR)
    return {
        "program": os.path.join(BUILD_DIR, "tessaloon"),
        "history": os.path.join(BUILD_DIR, "bench/tessaloon_history_growth"),
        "windows": os.path.join(BUILD_DIR, "bench/tessaloon_window_cycles"),
        "skeleton": footprint.build_skeleton(),
    }


# ---------------------------------------------------------------- the history and the windows


def history_rows(binaries):
    """rows -> (statistics open ms, export s, export peak MiB), medians of the bench's 5 runs."""
    done = subprocess.run([binaries["history"], binaries["program"]], cwd=REPO_DIR, check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    figures = {}
    for line in done.stdout.splitlines()[1:]:
        rows, opened, exported, peak = line.split()
        figures[int(rows)] = (float(opened), float(exported), float(peak))
    return figures


def window_growth(binaries, scratch):
    """window -> MiB of anonymous memory left by the cycles, in one process on an X server and
    session bus of its own."""
    env = dict(os.environ, HOME=scratch, TMPDIR=scratch, XDG_RUNTIME_DIR=scratch)
    with PrivateX(*footprint.XVFB_SERVER_ARGS) as x_server:
        env["DISPLAY"] = x_server.display
        done = subprocess.run(
            ["dbus-run-session", "--", binaries["windows"], ICON_FILE, str(WINDOW_CYCLES)],
            env=env, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    growth = {}
    for line in done.stdout.splitlines():
        window, before, after = line.split()
        growth[window] = (int(after) - int(before)) / 1024.0
    return growth


def history_and_windows(binaries, scratch, runs):
    rows = history_rows(binaries)
    folders = [os.path.join(scratch, f"windows{run + 1}") for run in range(runs)]
    for folder in folders:
        os.mkdir(folder, 0o700)
    with concurrent.futures.ThreadPoolExecutor(runs) as pool:
        cycles = list(pool.map(lambda folder: window_growth(binaries, folder), folders))
    return rows, cycles


# ---------------------------------------------------------------- the absence


def start_sessions(binaries, scratch, runs):
    """(kind, session) of each run, started one after another once the one before is up, so
    that their start-ups do not compete; each kind takes its turn at going first."""
    commands = [("program", [binaries["program"]], SETTINGS),
                ("timer-free", [binaries["skeleton"], "--timer-free"], None)]
    sessions = []
    for run in range(runs):
        for kind, command, settings in commands[run % 2:] + commands[:run % 2]:
            workdir = os.path.join(scratch, f"run{run + 1}", kind)
            session = Session(kind, command[0], workdir, command, settings).start()
            markers = ["loop", "watcher.log" if kind == "program" else "first_line"]
            session.wait_for(lambda: all(read_stamp(session.path(m)) for m in markers),
                             START_TIMEOUT_S)
            sessions.append((kind, session))
    return sessions


def start_up(kind, session):
    if kind == "program":
        return session.registration_time(START_TIMEOUT_S)
    return session.first_line_time(START_TIMEOUT_S)


def absence(sessions, away_s, ready):
    """Figures of each session over the absence: from the first reminder's step (and once the
    history and the windows are done, so that they do not load the window) for away_s."""
    away_from = max(s.exec_time for _, s in sessions) + FIRST_DUE_MIN * 60 + AWAY_MARGIN_S
    time.sleep(max(0.0, away_from - time.monotonic()))
    ready.result()
    for _, session in sessions:
        session.check_alive()
    starts = [(Sample(s.pid), footprint.read_smaps_rollup(s.pid)["Anonymous"] / 1024.0)
              for _, s in sessions]
    log(f"away for {away_s / 60:g} minutes")
    time.sleep(away_s)
    figures = []
    for (kind, session), (start, idle_anon) in zip(sessions, starts):
        session.check_alive()
        result = idle_figures(start, Sample(session.pid), session.pid)
        result.update(kind=kind, idle_anon=idle_anon, startup=start_up(kind, session),
                      threads_before=len(start.threads))
        figures.append(result)
    return figures


# ---------------------------------------------------------------- the table


def row(label, program, skeleton, fmt, ceiling=None, ratio=None):
    """One line: the program's median (range) and the skeleton's, their ratio and the verdict
    against an absolute ceiling or a ratio to the skeleton."""
    ours, ours_text = footprint.summary(program, fmt, 1.0)
    base, base_text = footprint.summary(skeleton, fmt, 1.0) if skeleton else (None, "")
    times = f"{ours / base:.2f}x" if ours is not None and base else ""
    verdict, target = "", ""
    if ceiling is not None:
        target, verdict = f"<={ceiling:g}", "PASS" if ours <= ceiling else "MISS"
    elif ratio is not None:
        target = f"<={ratio:g}x"
        verdict = "PASS" if ours is not None and base and ours / base <= ratio else "MISS"
    print(f"{label:<52} {ours_text:<26} {base_text:<26} {times:>6}  {target:>8}  {verdict}")


def print_table(rows, cycles, away, runs, away_s):
    print(f"\nGrowth, median (min–max) of {runs} runs, beside the timer-free skeleton\n")
    header = f"{'figure':<52} {'program':<26} {'timer-free':<26} {'x tf':>6}  {'target':>8}  verdict"
    print(header)
    print("-" * len(header))
    for count, (opened, exported, peak) in sorted(rows.items()):
        ceiling = 30 if count == max(rows) else None
        row(f"statistics, first open, {count} rows, ms", [opened], None, "{:.1f}", ceiling)
    for count, (opened, exported, peak) in sorted(rows.items()):
        ceiling = 0.3 if count == max(rows) else None
        row(f"--export-history, {count} rows, s", [exported], None, "{:.3f}", ceiling)
    for count, (opened, exported, peak) in sorted(rows.items()):
        row(f"--export-history peak RSS, {count} rows, MiB", [peak], None, "{:.1f}")
    most = max(rows)
    row(f"  its growth from 0 to {most} rows, MiB", [rows[most][2] - rows[0][2]], None, "{:.1f}", 5)
    for window in WINDOWS:
        row(f"{window} window, {WINDOW_CYCLES} cycles: anonymous growth, MiB",
            [c[window] for c in cycles], None, "{:.2f}", 0.5)
    program = [f for f in away if f["kind"] == "program"]
    skeleton = [f for f in away if f["kind"] == "timer-free"]

    def both(key, scale=1.0):
        return ([f[key] * scale for f in program if f[key] is not None],
                [f[key] * scale for f in skeleton if f[key] is not None])

    row("start-up: exec to tray registration*, ms", *both("startup", 1000.0), "{:.1f}", ratio=1.15)
    row("anonymous memory, idle before the absence, MiB", *both("idle_anon"), "{:.2f}", ratio=1.2)
    minutes = f"{away_s / 60:g} min"
    row(f"anonymous memory after {minutes} away, MiB", *both("anon"), "{:.2f}")
    row(f"wake-ups per second over {minutes} away", *both("csw"), "{:.3f}", ceiling=0.05)
    row("threads before the absence", *both("threads_before"), "{:.0f}", ceiling=BASE_THREADS)
    row(f"threads after {minutes} away", *both("threads"), "{:.0f}")
    print("* the skeleton: exec to its first event-loop pass")
    print(f"Threads after the absence: at most {BASE_THREADS} plus one for each kind of question "
          "asked (below, the threads that woke)")
    print(f"\nWake-ups per second over {minutes} away by thread, median over the runs:")
    for kind, figures in (("program", program), ("timer-free", skeleton)):
        footprint.print_thread_rates(kind, [run["per_thread"] for run in figures])


# ---------------------------------------------------------------- main


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runs", nargs="?", type=int, default=5, help="runs of each (5)")
    parser.add_argument("minutes", nargs="?", type=float, default=25.0,
                        help="length of the absence in minutes (25)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--json", help="also write every run's figures to this file")
    args = parser.parse_args()
    if args.runs < 1 or args.minutes <= 0:
        parser.error("runs and minutes must be positive")
    return args


def main():
    args = parse_args()
    footprint.check_tools()
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, footprint.exit_on_signal)
    binaries = build()
    scratch = tempfile.mkdtemp(prefix="tessaloon-growth-")
    try:
        log(f"starting {args.runs} sessions of the program and of the timer-free skeleton")
        sessions = start_sessions(binaries, scratch, args.runs)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            log("meanwhile: the history's growth and the windows' cycles")
            ready = pool.submit(history_and_windows, binaries, scratch, args.runs)
            away = absence(sessions, args.minutes * 60, ready)
            rows, cycles = ready.result()
        if args.json:
            with open(args.json, "w") as out:
                json.dump({"rows": rows, "cycles": cycles, "away": away}, out, indent=1)
        print_table(rows, cycles, away, args.runs, args.minutes * 60)
    finally:
        for session in list(LIVE_SESSIONS):
            session.stop()
        if args.keep:
            log(f"scratch kept in {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)

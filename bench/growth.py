#!/usr/bin/python3
"""What a long use costs: a history of 0, 20,000 and 200,000 rows, each window opened and closed
400 times, and a person away for 25 minutes, beside the polling and the timer-free skeleton.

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
# From the last start to the readings at rest.
SETTLE_S = 10
KINDS = ("program", "skeleton", "timer-free")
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
                ("skeleton", [binaries["skeleton"]], None),
                ("timer-free", [binaries["skeleton"], "--timer-free"], None)]
    sessions = []
    for run in range(runs):
        turn = run % len(commands)
        for kind, command, settings in commands[turn:] + commands[:turn]:
            workdir = os.path.join(scratch, f"run{run + 1}", kind)
            session = Session(kind, command[0], workdir, command, settings).start()
            marker = "watcher.log" if kind == "program" else "first_line"
            session.wait_for(lambda: read_stamp(session.path(marker)), START_TIMEOUT_S)
            sessions.append((kind, session))
    return sessions


def at_rest(sessions):
    """kind, start-up, anonymous memory and threads of each session once all have settled."""
    settled = max(s.exec_time for _, s in sessions) + SETTLE_S
    time.sleep(max(0.0, settled - time.monotonic()))
    figures = []
    for kind, session in sessions:
        session.check_alive()
        start_up = session.registration_time(START_TIMEOUT_S) if kind == "program" else \
            session.first_line_time(START_TIMEOUT_S)
        figures.append({"kind": kind, "startup": start_up,
                        "idle_anon": footprint.read_smaps_rollup(session.pid)["Anonymous"] / 1024.0,
                        "rest_threads": len(os.listdir(f"/proc/{session.pid}/task"))})
    return figures


def absence(sessions, rest, away_s, ready):
    """The rest figures with those over the absence: from the first reminder's step (and once
    the history and the windows are done, so that they do not load the window) for away_s."""
    away_from = max(s.exec_time for _, s in sessions) + FIRST_DUE_MIN * 60 + AWAY_MARGIN_S
    time.sleep(max(0.0, away_from - time.monotonic()))
    ready.result()
    for _, session in sessions:
        session.check_alive()
    starts = [Sample(s.pid) for _, s in sessions]
    log(f"away for {away_s / 60:g} minutes")
    time.sleep(away_s)
    for (_, session), start, figures in zip(sessions, starts, rest):
        session.check_alive()
        figures.update(idle_figures(start, Sample(session.pid), session.pid))
    return rest


# ---------------------------------------------------------------- the table


def row(label, values, fmt, ceiling=None, ratio=None):
    """One line: the medians (range) of each kind that has the figure, the program's ratio to
    each skeleton, and the verdict against an absolute ceiling or a ratio to the polling
    skeleton."""
    medians, texts = {}, {}
    for kind in KINDS:
        medians[kind], texts[kind] = footprint.summary(values.get(kind, []), fmt, 1.0)
    ours = medians["program"]
    ratios = [f"{ours / medians[kind]:.2f}x" if ours is not None and medians[kind] else ""
              for kind in KINDS[1:]]
    verdict, target = "", ""
    if ceiling is not None:
        target, verdict = f"<={ceiling:g}", "PASS" if ours <= ceiling else "MISS"
    elif ratio is not None:
        base = medians["skeleton"]
        target = f"<={ratio:g}x sk"
        verdict = "PASS" if ours is not None and base and ours / base <= ratio else "MISS"
    shown = [texts[kind] if kind in values else "" for kind in KINDS]
    print(f"{label:<52} {shown[0]:<24} {shown[1]:<24} {shown[2]:<24} {ratios[0]:>6} "
          f"{ratios[1]:>6}  {target:>10}  {verdict}")


def print_table(rows, cycles, away, runs, away_s):
    print(f"\nGrowth, median (min–max) of {runs} runs, beside the polling and the timer-free "
          "skeleton\n")
    header = (f"{'figure':<52} {'program':<24} {'skeleton (polling)':<24} {'timer-free':<24} "
              f"{'x sk':>6} {'x tf':>6}  {'target':>10}  verdict")
    print(header)
    print("-" * len(header))
    most = max(rows)
    for count, (opened, _, _) in sorted(rows.items()):
        row(f"statistics, first open, {count} rows, ms", {"program": [opened]}, "{:.1f}",
            30 if count == most else None)
    for count, (_, exported, _) in sorted(rows.items()):
        row(f"--export-history, {count} rows, s", {"program": [exported]}, "{:.3f}",
            0.3 if count == most else None)
    for count, (_, _, peak) in sorted(rows.items()):
        row(f"--export-history peak RSS, {count} rows, MiB", {"program": [peak]}, "{:.1f}")
    row(f"  its growth from 0 to {most} rows, MiB", {"program": [rows[most][2] - rows[0][2]]},
        "{:.1f}", 5)
    for window in WINDOWS:
        row(f"{window} window, {WINDOW_CYCLES} cycles: anonymous growth, MiB",
            {"program": [c[window] for c in cycles]}, "{:.2f}", 0.5)

    def of_each(key, scale=1.0):
        return {kind: [None if f[key] is None else f[key] * scale
                       for f in away if f["kind"] == kind] for kind in KINDS}

    minutes = f"{away_s / 60:g} min"
    row("start-up: exec to tray registration*, ms", of_each("startup", 1000.0), "{:.1f}",
        ratio=1.15)
    row("anonymous memory at rest, MiB", of_each("idle_anon"), "{:.2f}", ratio=1.2)
    row(f"anonymous memory after {minutes} away, MiB", of_each("anon"), "{:.2f}")
    row(f"wake-ups per second over {minutes} away", of_each("csw"), "{:.3f}", ceiling=0.05)
    row("threads at rest", of_each("rest_threads"), "{:.0f}", ceiling=BASE_THREADS)
    row(f"threads after {minutes} away", of_each("threads"), "{:.0f}")
    print("* the skeletons: exec to their first event-loop pass")
    print(f"Threads after the absence: at most {BASE_THREADS} plus one for each kind of question "
          "asked; the program's question threads are the ones it has beyond those at rest")
    print(f"\nWake-ups per second over {minutes} away by thread, median over the runs:")
    for kind in KINDS:
        footprint.print_thread_rates(kind, [f["per_thread"] for f in away if f["kind"] == kind])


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
        log(f"starting {args.runs} sessions of the program and of each skeleton")
        sessions = start_sessions(binaries, scratch, args.runs)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            rest = at_rest(sessions)
            log("meanwhile: the history's growth and the windows' cycles")
            ready = pool.submit(history_and_windows, binaries, scratch, args.runs)
            away = absence(sessions, rest, args.minutes * 60, ready)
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

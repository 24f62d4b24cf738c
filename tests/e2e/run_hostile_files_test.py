#!/usr/bin/python3
"""Runs the built program whose file is replaced while it runs, from a folder whose name is no
UTF-8, and with its settings file a link to a missing folder; the settings window is opened by a
second copy and saved from the keyboard. Under an X server of its own; run inside a session bus:
run_hostile_files_test.py PROGRAM."""

import os
import shutil
import subprocess
import sys

import run_hostile_test as hostile
from run_hostile_start_test import run_cases
from run_hostile_test import SETTINGS_TITLE, Run, close_box, fail, wait_for

ENTRY = os.path.join("autostart", "org.tessaloon.Tessaloon.desktop")


class CopiedRun(Run):
    """A run of a copy of the program in folder (under the run's own), its icon beside it."""

    def __init__(self, case, folder):
        super().__init__(case)
        self.program = os.path.join(self.dir, folder, "tessaloon")
        os.makedirs(os.path.join(self.dir, folder, "assets"))
        shutil.copy(sys.argv[1], self.program)
        assets = os.path.join(os.path.dirname(sys.argv[1]), "assets", "icon.ico")
        shutil.copy(assets, os.path.join(self.dir, folder, "assets"))
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.dir, "config")

    def start(self, **streams):
        return subprocess.Popen([self.program], env=self.env, **streams)


def settings_window():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", SETTINGS_TITLE],
                           capture_output=True, text=True)
    return found.stdout.split()


def save_from_keyboard(run, autostart):
    """Eight steps from the first switch reach the autostart switch; past the two switches of
    "Когда напоминать" (the days and times greyed), the third step on is "Сохранить"."""
    if not wait_for(settings_window):
        return fail(run.case, "no settings window")
    keys = ["Tab"] * 8 + (["space"] if autostart else []) + ["Tab"] * 3 + ["space"]
    subprocess.run(["xdotool", "windowfocus", "--sync", settings_window()[0], "key", *keys])
    if not close_box():
        fail(run.case, "saving showed no box")


def replaced_program_file():
    run = CopiedRun("replaced_program_file", "bin")
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if wait_for(lambda: hostile.listening(run.socket)):
        # As a package upgrade does: a new file renamed over the running one.
        shutil.copy(sys.argv[1], run.program + ".new")
        os.rename(run.program + ".new", run.program)
    run.hand_over(first)
    save_from_keyboard(run, autostart=True)
    entry = os.path.join(run.env["XDG_CONFIG_HOME"], ENTRY)
    if not wait_for(lambda: os.path.exists(entry)):
        fail(run.case, "no autostart entry")
    elif f"TryExec={run.program}\n" not in open(entry).read():
        fail(run.case, f"the entry does not name {run.program}: {open(entry).read()!r}")
    run.end(first)
    run.close()


def non_utf8_folder():
    run = CopiedRun("non_utf8_folder", os.fsdecode(b"b\xffd"))
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    run.hand_over(first)
    run.end(first)
    # Its icon is read there as anywhere: nothing to say of it.
    if "icon file" in first.stderr.read().decode():
        fail(run.case, "the icon in the folder was not read")
    run.close()


def dangling_settings_link():
    run = Run("dangling_settings_link")
    os.symlink(os.path.join("..", "missing", "config.json"),
               os.path.join(run.settings, "config.json"))
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.hand_over(first)
    save_from_keyboard(run, autostart=False)
    if os.path.lexists(os.path.join(run.dir, "roaming", "missing")):
        fail(run.case, "the save made the folder the link points into")
    if not os.path.islink(os.path.join(run.settings, "config.json")):
        fail(run.case, "the link was replaced")
    run.end(first)
    run.close()


if __name__ == "__main__":
    sys.exit(run_cases((replaced_program_file, non_utf8_folder, dangling_settings_link),
                       "hostile files"))

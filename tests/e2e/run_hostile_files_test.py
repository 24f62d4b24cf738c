#!/usr/bin/python3
"""Runs the built program whose file is replaced while it runs, from a folder whose name is no
UTF-8, and with its settings file a link to a missing folder; the settings window is opened by a
second copy and saved from the keyboard. Its autostart switch, read through the accessibility bus,
follows the autostart entry, not the settings file. Run inside an X display and a session bus:
run_hostile_files_test.py PROGRAM."""

import json
import os
import shutil
import subprocess
import sys

from needs import needs

needs("xdotool", "import", "python3-pyatspi", "at-spi-bus-launcher")

import pyatspi  # noqa: E402  (checked first)

import run_hostile_test as hostile  # noqa: E402
from catalog import text  # noqa: E402
from run_hostile_start_test import run_cases  # noqa: E402
from run_hostile_test import LANGUAGE, SETTINGS_TITLE, Run, close_box, fail, wait_for  # noqa: E402

ENTRY = os.path.join("autostart", "org.tessaloon.Tessaloon.desktop")
SWITCH_TEXT = text(LANGUAGE, "Settings", "Запускать при входе в систему")
CLOSE_TEXT = text(LANGUAGE, "Settings", "Закрыть")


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
    """Eight steps from the first switch reach the autostart switch; past the choice and the two
    switches of "Когда напоминать" (the days and times greyed), the fourth step on is
    "Сохранить"."""
    if not wait_for(settings_window):
        return fail(run.case, "no settings window")
    keys = ["Tab"] * 8 + (["space"] if autostart else []) + ["Tab"] * 4 + ["space"]
    subprocess.run(["xdotool", "windowfocus", "--sync", settings_window()[0], "key", *keys])
    if not close_box():
        fail(run.case, "saving showed no box")


def saved_entry(run):
    """The text of the autostart entry a Save made, once it names the run's program; else None."""
    entry = os.path.join(run.env["XDG_CONFIG_HOME"], ENTRY)
    if not wait_for(lambda: os.path.exists(entry)):
        return fail(run.case, "no autostart entry")
    with open(entry) as saved:
        text = saved.read()
    if f"TryExec={run.program}\n" not in text:
        return fail(run.case, f"the entry does not name {run.program}: {text!r}")
    return text


def replaced_program_file():
    run = CopiedRun("replaced_program_file", "bin")
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if wait_for(lambda: hostile.listening(run.socket)):
        # As a package upgrade does: a new file renamed over the running one.
        shutil.copy(sys.argv[1], run.program + ".new")
        os.rename(run.program + ".new", run.program)
    run.hand_over(first)
    save_from_keyboard(run, autostart=True)
    saved_entry(run)
    run.end(first)
    run.close()


def settings_element(process, role, name):
    """The element of process's windows with role and name on the accessibility bus, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == process.pid:
            # What the bus told earlier may belong to a window since closed.
            app.clear_cache()
            return pyatspi.findDescendant(app, lambda e: e.getRole() == role and e.name == name)
    return None


def expect_switch(run, process, ticked, situation):
    """Whether the switch reads ticked (a failure of the case when not as expected); None when
    the bus shows no switch."""
    switch = settings_element(process, pyatspi.ROLE_CHECK_BOX, SWITCH_TEXT)
    if switch is None:
        return fail(run.case, f"{situation}: no switch \"{SWITCH_TEXT}\" on the accessibility bus")
    shown = switch.getState().contains(pyatspi.STATE_CHECKED)
    if shown != ticked:
        fail(run.case, f"{situation}: the switch reads {'un' if ticked else ''}ticked")
    return shown


def reopen_settings(run, process):
    """Closes the settings window with its "Закрыть" and has a second copy open a new one."""
    close = settings_element(process, pyatspi.ROLE_PUSH_BUTTON, CLOSE_TEXT)
    if close is None:
        return fail(run.case, f"no \"{CLOSE_TEXT}\" on the accessibility bus")
    close.queryAction().doAction(0)
    if not wait_for(lambda: not settings_window()):
        return fail(run.case, f"\"{CLOSE_TEXT}\" left the settings window open")
    run.hand_over(process)


def keep_screenshot(name):
    shots = os.environ.get("TESSALOON_SHOTS", "e2e-shots")
    os.makedirs(shots, exist_ok=True)
    subprocess.run(["import", "-window", "root", os.path.join(shots, f"{name}.png")])


def autostart_switch_follows_the_entry():
    """The settings file says "on" throughout; the switch shows the entry: none, one saved, one
    removed by hand, one put back and one hidden."""
    run = CopiedRun("autostart_switch_follows_the_entry", "bin")
    run.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    with open(os.path.join(run.settings, "config.json"), "w") as record:
        json.dump({"autostart": True}, record)
    # Qt joins the accessibility bus only when the bus is already there at its start.
    pyatspi.Registry.getDesktop(0)
    first = run.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.hand_over(first)
    shown = expect_switch(run, first, False, "no entry")
    keep_screenshot("autostart-switch-no-entry")
    # Saved with the switch on even when it read wrongly, so that each later check runs.
    save_from_keyboard(run, autostart=shown is False)
    text = saved_entry(run)
    if text is not None:
        entry = os.path.join(run.env["XDG_CONFIG_HOME"], ENTRY)
        for situation, entry_text, ticked in (("the entry removed", None, False),
                                              ("the entry put back", text, True),
                                              ("a hidden entry", text + "Hidden=true\n", False)):
            if entry_text is None:
                os.remove(entry)
            else:
                with open(entry, "w") as written:
                    written.write(entry_text)
            reopen_settings(run, first)
            expect_switch(run, first, ticked, situation)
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
    sys.exit(run_cases((replaced_program_file, non_utf8_folder, dangling_settings_link,
                        autostart_switch_follows_the_entry), "hostile files"))

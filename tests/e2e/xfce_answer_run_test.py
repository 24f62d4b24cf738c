#!/usr/bin/python3
"""Runs the built program with its clock sped up 60 times against xfce4-notifyd, the notification
server of Debian 12's Xfce, and answers two movement reminders with the mouse as a person would:
the "Сделано" button counts as done; a click on the body counts as closed, as xfce4-notifyd 0.7.3
reports that click only as the close (the man page and the README say so). Run inside an X display
and a session bus: xfce_answer_run_test.py PROGRAM."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from needs import needs

needs("xfce4-notifyd", "xdotool", "python3-pyatspi", "at-spi-bus-launcher")

import pyatspi  # noqa: E402  (checked first)

from answer_run_test import LANGUAGE, Run, failures, fail  # noqa: E402
from catalog import text  # noqa: E402

NOTIFYD = next(path for path in ("/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd",
                                 "/usr/lib/xfce4/notifyd/xfce4-notifyd") if os.path.exists(path))
DONE = text(LANGUAGE, "Reminder", "Сделано")


def wait_for(find, until):
    """What find gives once it gives something, or None at until; the accessibility bus may name
    a window that has just gone."""
    while time.monotonic() < until:
        try:
            found = find()
        except Exception:
            found = None
        if found is not None:
            return found
        time.sleep(0.1)
    return None


def shown_reminder(item):
    """The xfce4-notifyd window whose message names item."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "xfce4-notifyd":
            app.clear_cache()
            for window in app:
                if pyatspi.findDescendant(window, lambda e: e.getRole() == pyatspi.ROLE_LABEL
                                          and item in e.name):
                    return window
    return None


def click_on(element):
    area = element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(area.x + area.width // 2),
                    str(area.y + area.height // 2), "click", "1"], check=True)


def answered(run, first, outcome):
    """The first row from index first on that took outcome, or None."""
    return next((row for row in run.history()[first:] if row["outcome"] == outcome), None)


def newest_on_screen(run, first, part_of):
    """part_of the window of the newest reminder from index first on, once xfce4-notifyd shows
    it. The newest: an older one may have timed out while a loaded machine looked for it."""
    rows = run.history()[first:]
    window = shown_reminder(rows[-1]["item"]) if rows else None
    return part_of(window) if window else None


def answer(run, first, part_of, outcome):
    """Clicks on part_of(window) of a reminder from index first on; false when none showed or the
    history never took outcome for it."""
    until = time.monotonic() + 30
    target = wait_for(lambda: newest_on_screen(run, first, part_of), until)
    if target is None:
        fail(f"no reminder from {first} on showed on xfce4-notifyd ({run.history()[first:]})")
        return False
    click_on(target)
    if wait_for(lambda: answered(run, first, outcome), until) is None:
        fail(f"after the click, no reminder from {first} on is {outcome}: {run.history()[first:]}")
        return False
    return True


def button(window):
    return pyatspi.findDescendant(window, lambda e: e.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                  and e.name == DONE)


def title(window):
    return pyatspi.findDescendant(window, lambda e: e.getRole() == pyatspi.ROLE_LABEL
                                  and e.name == text(LANGUAGE, "Reminder", "Пора размяться!"))


def main():
    work = tempfile.mkdtemp(prefix="tessaloon-xfce-answers-")
    # Its windows join the accessibility bus only when that is there at its start.
    pyatspi.Registry.getDesktop(0)
    notifyd = subprocess.Popen([NOTIFYD], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, HOME=work))
    run = None
    try:
        run = Run(work, {"movement": 5})
        if answer(run, 0, button, "done"):
            answer(run, len(run.history()), title, "closed")
    finally:
        output = run.stop() if run else ""
        notifyd.terminate()
        notifyd.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"the program wrote:\n{output}")
        sys.exit(1)
    print("xfce4-notifyd: its button counted as done, a click on the body as closed")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Runs the built program as a person at work meets its reminder window: under xfwm4, with an
xterm in front that has the keyboard, the clock sped up 60 times (libfaketime). With "Окном"
chosen and a notification server present, the eye reminder is the window, not a notification, at
the bottom right; the xterm keeps the focus and every key typed while the window appears; a screen
reader reads the window's title, exercise and both answers on the accessibility bus and presses
"Сделано", which the history keeps as done beside "window". Without any notification server (none
to start on demand either) the reminder reaches the window under "Уведомлением" too, and the
history says "window"; that run is at 200 % scale. Screenshots in $TESSALOON_SHOTS (e2e-shots).
  window_run_test.py PROGRAM"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from needs import needs

HERE = os.path.dirname(os.path.realpath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))

# A session bus that starts no service on demand but the accessibility bus, so that no
# notification server comes up unless the run starts one.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir={folder}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{folder}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def in_session():
    """Runs this script again inside that bus and an X display of its own, with a runtime folder
    of its own, where the accessibility bus puts its socket (else in the shared ~/.cache)."""
    folder = tempfile.mkdtemp(prefix="tessaloon-window-bus-")
    try:
        shutil.copy("/usr/share/dbus-1/services/org.a11y.Bus.service", folder)
        config = os.path.join(folder, "session.conf")
        with open(config, "w", encoding="utf-8") as file:
            file.write(BUS_CONFIG.format(folder=folder))
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        return subprocess.run(
            ["dbus-run-session", f"--config-file={config}", "--",
             os.path.join(SOURCE, "tools", "x-display.sh"), "-screen", "0", "1024x768x24", "--",
             sys.executable, os.path.realpath(__file__), "--inside", sys.argv[1]],
            env=dict(os.environ, XDG_RUNTIME_DIR=runtime)).returncode
    finally:
        shutil.rmtree(folder, ignore_errors=True)


needs("dbus-run-session", "Xvfb", "setpriv", "xfwm4", "xterm", "xdotool", "xprop", "xwininfo", "import",
      "libfaketime", "python3-gi", "python3-pyatspi", "at-spi-bus-launcher")
if sys.argv[1] != "--inside":
    sys.exit(in_session())
sys.argv[1:] = sys.argv[2:]
# Qt joins the accessibility bus only when asked to and when the bus is there at its start.
os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

import pyatspi  # noqa: E402  (checked first)

from answer_run_test import LANGUAGE, NotificationServer, Run, fail, failures  # noqa: E402
from catalog import text  # noqa: E402

WINDOW_TITLE = "Tessaloon — " + text(LANGUAGE, "ReminderWindow", "Напоминание")
EYE = text(LANGUAGE, "Reminder", "Дай отдых глазам")
DONE, SNOOZE = (text(LANGUAGE, "Reminder", label) for label in ("Сделано", "Через 10 минут"))
NO_SERVER_LINE = ("%1: служба уведомлений рабочего стола не отвечает (%2); "
                  "напоминания показываются в окне напоминаний.")
SCREEN = (1024, 768)
CORNER = 40  # the window's corner lies this close to the screen's, at most


def shots_folder():
    folder = os.environ.get("TESSALOON_SHOTS", "e2e-shots")
    os.makedirs(folder, exist_ok=True)
    return folder


def shot(name):
    subprocess.run(["import", "-window", "root", os.path.join(shots_folder(), f"window-{name}.png")])


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = predicate()
        if found:
            return found
        time.sleep(0.2)
    return None


def visible_windows(*search):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", *search],
                           capture_output=True, text=True)
    return found.stdout.split()


def geometry(window):
    """x, y, width, height of an X window."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return tuple(int(fields[name]) for name in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def active_window():
    found = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
    return found.stdout.strip()


class Typist:
    """An xterm in front whose keys go into a file, as a person typing at work."""

    def __init__(self, work):
        self.typed = os.path.join(work, "typed")
        self.process = subprocess.Popen(["xterm", "-geometry", "60x8+20+20", "-e", "sh", "-c",
                                         f"cat > '{self.typed}'"])
        self.window = wait_for(lambda: visible_windows("--pid", str(self.process.pid)), 20)
        self.window = self.window[0] if self.window else None
        if self.window is None:
            fail("no xterm window")
            return
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window])

    def type(self, line):
        """Types into whatever has the keyboard, as the person does not look first."""
        subprocess.run(["xdotool", "type", "--delay", "30", line + "\n"])

    def received(self, lines):
        return wait_for(lambda: os.path.exists(self.typed) and
                        open(self.typed, encoding="utf-8").read() == lines, 10)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def accessible_window(process):
    """The reminder window of process on the accessibility bus, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == process.pid:
            app.clear_cache()
            for window in app:
                if window is not None and window.name == WINDOW_TITLE:
                    return window
    return None


def read_aloud(window):
    """The texts a screen reader reads in the window: its labels, and its buttons by name."""
    labels = pyatspi.findAllDescendants(window, lambda e: e.getRole() == pyatspi.ROLE_LABEL)
    buttons = pyatspi.findAllDescendants(window,
                                         lambda e: e.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    return [label.name for label in labels], {button.name: button for button in buttons}


def reminder_window():
    return visible_windows("--name", f"^{WINDOW_TITLE}$")


def check_window_place(situation):
    shown = reminder_window()
    x, y, width, height = geometry(shown[0])
    if not (0 <= SCREEN[0] - (x + width) <= CORNER and 0 <= SCREEN[1] - (y + height) <= CORNER):
        fail(f"{situation}: the window is at {x},{y} {width}x{height}, not at the bottom right")


def eye_row(run):
    rows = [row for row in run.history() if row["category"] == "eye"]
    return rows[0] if rows else None


def eye_row_says(run, **fields):
    row = eye_row(run)
    return row is not None and all(row[name] == value for name, value in fields.items())


def chosen_window_with_a_server(work, typist):
    """"Окном" chosen while a server answers: the window, read and answered by a screen reader."""
    server = NotificationServer(["actions", "body"])
    run = Run(work, {"eye": 20}, {"remind_with": "window"})
    try:
        typist.type("before")
        if not wait_for(reminder_window, 60):
            return fail("no reminder window with \"Окном\" chosen")
        typist.type("while it shows")
        if not typist.received("before\nwhile it shows\n"):
            fail("the xterm lost what was typed while the window appeared: "
                 f"{open(typist.typed, encoding='utf-8').read()!r}")
        if active_window() != typist.window:
            fail(f"the window {active_window()} has the focus, not the xterm {typist.window}")
        check_window_place("\"Окном\"")
        shot("chosen-100")
        window = wait_for(lambda: accessible_window(run.process), 20)
        if window is None:
            return fail(f"no \"{WINDOW_TITLE}\" on the accessibility bus")
        labels, buttons = read_aloud(window)
        # The exercise's name and description, each as the reminder's output line has them.
        exercise = [label for label in labels if label and label != EYE and label in run.output()]
        if EYE not in labels or len(exercise) < 2:
            fail(f"a screen reader reads {labels}, not the title, the exercise and its description")
        if not {DONE, SNOOZE} <= buttons.keys():
            return fail(f"a screen reader finds the buttons {list(buttons)}")
        buttons[DONE].queryAction().doAction(0)
        if not wait_for(lambda: not reminder_window(), 10):
            fail(f"\"{DONE}\" left the window open")
        if not wait_for(lambda: eye_row_says(run, outcome="done", shown_by="window"), 10):
            fail(f"the history keeps {eye_row(run)}, not done beside window")
        if server.calls:
            fail(f"the server was sent {server.calls} beside the window")
    finally:
        run.stop()
        server.stop()


def no_server_at_double_scale(work):
    """No server under "Уведомлением": the window all the same, recorded as the window's."""
    os.environ["QT_SCALE_FACTOR"] = "2"
    run = Run(work, {"eye": 5})
    del os.environ["QT_SCALE_FACTOR"]
    try:
        if not wait_for(reminder_window, 60):
            return fail("no reminder window without a notification server")
        check_window_place("no server")
        shot("no-server-200")
        if not wait_for(lambda: eye_row_says(run, shown_by="window"), 10):
            fail(f"the history keeps {eye_row(run)} for the window shown without a server")
    finally:
        output = run.stop()
    # The line up to the reason, which the bus words.
    told = text(LANGUAGE, "Notifications", NO_SERVER_LINE, "Tessaloon", "(").split("(")[0]
    if told not in output:
        fail(f"the program did not say that no server answers:\n{output}")


def main():
    work = tempfile.mkdtemp(prefix="tessaloon-window-")
    manager = subprocess.Popen(["xfwm4", "--compositor=off", "--sm-client-disable"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    typist = None
    try:
        if not wait_for(lambda: b"window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout, 20):
            fail("xfwm4 did not start")
        pyatspi.Registry.getDesktop(0)
        typist = Typist(work)
        if typist.window:
            chosen_window_with_a_server(os.path.join(work, "chosen"), typist)
        no_server_at_double_scale(os.path.join(work, "no-server"))
    finally:
        if typist:
            typist.stop()
        manager.terminate()
        manager.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("window run: the reminder window shown, read, answered and recorded, "
          f"the xterm kept the focus; screenshots in {shots_folder()}")


if __name__ == "__main__":
    main()

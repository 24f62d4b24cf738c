#!/usr/bin/python3
"""Plays the tray host for one program run and checks the picture its icon carries.

Owns org.kde.StatusNotifierWatcher (bench/watcher.py), starts the program, waits for its item to
register, reads the item's IconPixmap, ends the program with SIGTERM and compares every image
with the same size of the reference .ico. The program is a command line, or a desktop id that is
started the way an applications menu starts it (GIO, through XDG_DATA_DIRS and PATH). Run it on a
session bus with a display:

    dbus-run-session -- tools/x-display.sh -- tools/tray_icon_probe.py REFERENCE.ico PROGRAM [ARGS...]
    dbus-run-session -- tools/x-display.sh -- tools/tray_icon_probe.py REFERENCE.ico --desktop-id ID
"""

import os
import pathlib
import signal
import subprocess
import sys
import tempfile

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import Gio, GLib

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "bench"))
import watcher  # noqa: E402

ITEM_INTERFACE = "org.kde.StatusNotifierItem"
REGISTRATION_TIMEOUT_S = 20
# The largest frame the program keeps: what a panel at twice the scale and a notification show.
LARGEST_SHOWN = 64


def reference_images(ico):
    """Size to ARGB bytes (A, R, G, B per pixel, as IconPixmap carries them) of every frame the
    program shows."""
    listing = subprocess.run(["convert", ico, "-format", "%p %w %h\n", "info:"],
                             check=True, capture_output=True, text=True).stdout
    images = {}
    for row in listing.splitlines():
        index, width, height = (int(v) for v in row.split())
        if width > LARGEST_SHOWN:
            continue
        rgba = subprocess.run(["convert", f"{ico}[{index}]", "-depth", "8", "RGBA:-"],
                              check=True, capture_output=True).stdout
        argb = bytearray(len(rgba))
        argb[0::4], argb[1::4], argb[2::4], argb[3::4] = rgba[3::4], rgba[0::4], rgba[1::4], rgba[2::4]
        images[(width, height)] = without_hidden_colour(argb)
    return images


def without_hidden_colour(argb):
    """The image with the colour of fully transparent pixels, which readers differ on, cleared."""
    cleared = bytearray(argb)
    for i in range(0, len(cleared), 4):
        if cleared[i] == 0:
            cleared[i:i + 4] = b"\0\0\0\0"
    return bytes(cleared)


class Launched:
    """A program an applications menu would start: the desktop entry's Exec, run by GIO."""

    def __init__(self, desktop_id):
        info = Gio.DesktopAppInfo.new(f"{desktop_id}.desktop")
        if info is None:
            raise SystemExit(f"no desktop entry {desktop_id} on XDG_DATA_DIRS, or its TryExec fails")
        pids = []
        info.launch_uris_as_manager([], None, GLib.SpawnFlags.SEARCH_PATH
                                    | GLib.SpawnFlags.DO_NOT_REAP_CHILD, None, None,
                                    lambda _info, pid, *_: pids.append(pid), None)
        self.pid = pids[0]

    def send_signal(self, number):
        os.kill(self.pid, number)

    def terminate(self):
        self.send_signal(signal.SIGTERM)

    def wait(self):
        return os.waitstatus_to_exitcode(os.waitpid(self.pid, 0)[1])


def wait_for_item(bus, start):
    """Starts the program and gives its process and the (bus name, path) of its item."""
    loop = GLib.MainLoop()
    registered = []

    def on_registered(item):
        registered.append(str(item))
        loop.quit()

    bus.add_signal_receiver(on_registered, "StatusNotifierItemRegistered", watcher.WATCHER_NAME)
    process = start()
    GLib.timeout_add_seconds(REGISTRATION_TIMEOUT_S, loop.quit)
    loop.run()
    if not registered:
        process.terminate()
        raise SystemExit(f"no tray item registered within {REGISTRATION_TIMEOUT_S} s")
    name, slash, path = registered[0].partition("/")
    return process, name, slash + path if slash else "/StatusNotifierItem"


def main():
    if len(sys.argv) < 3 or (sys.argv[2] == "--desktop-id" and len(sys.argv) != 4):
        print(__doc__, file=sys.stderr)
        return 2
    reference = reference_images(sys.argv[1])
    if sys.argv[2] == "--desktop-id":
        start = lambda: Launched(sys.argv[3])  # noqa: E731
    else:
        start = lambda: subprocess.Popen(sys.argv[2:])  # noqa: E731
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    with tempfile.NamedTemporaryFile("w") as log:
        host = watcher.Watcher(bus, log)
        bus.request_name(watcher.WATCHER_NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        host.StatusNotifierHostRegistered()
        process, name, path = wait_for_item(bus, start)
        try:
            item = bus.get_object(name, path)
            pixmaps = item.Get(ITEM_INTERFACE, "IconPixmap", dbus_interface=watcher.PROPERTIES)
        finally:
            process.send_signal(signal.SIGTERM)
            status = process.wait()
    shown = {(int(w), int(h)): without_hidden_colour(bytes(data)) for w, h, data in pixmaps}
    print("tray icon sizes:", " ".join(f"{w}x{h}" for w, h in sorted(shown)))
    failures = []
    if sorted(shown) != sorted(reference):
        failures.append(f"the icon's sizes differ from {sys.argv[1]}: "
                        + " ".join(f"{w}x{h}" for w, h in sorted(reference)))
    failures += [f"the {w}x{h} image differs from the reference"
                 for (w, h), data in shown.items() if reference.get((w, h)) not in (None, data)]
    if status != 0:
        failures.append(f"the program ended with status {status} on SIGTERM")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

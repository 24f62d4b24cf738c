#!/usr/bin/python3
"""What floods of D-Bus messages cost the running program: 300,001 clicks of one menu item in one
EventGroup (and how long a GetLayout sent meanwhile waits), and 300,000 NotificationClosed
signals, broadcast and sent to each of its connections. Prints its anonymous memory before each
flood and once the flood is served, and the time the flood took. Run inside an X display and a
session bus (floods.sh does both): floods.py PROGRAM.
"""

import os
import subprocess
import sys
import tempfile
import threading
import time

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
MENU = "com.canonical.dbusmenu"
ITEM = "org.kde.StatusNotifierItem"
NOTIFICATIONS = "org.freedesktop.Notifications"
FLOOD = 300_000
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# What a served flood may leave behind in anonymous memory.
GROWTH_LIMIT_KIB = 2048


def anonymous_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("RssAnon:"):
                return int(line.split()[1])
    return 0


class NotificationServer(dbus.service.Object):
    """Takes every Notify, so that the program's notifier connects, and counts them."""

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.shown = 0
        self.senders = set()

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u",
                         sender_keyword="sender")
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout,
               sender=None):
        self.shown += 1
        self.senders.add(sender)
        return self.shown


def item_name(bus, pid):
    for name in bus.list_names():
        if name.startswith(f"{ITEM}-{pid}-"):
            return str(name)
    return None


def program_connections(bus, pid):
    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                            "org.freedesktop.DBus")
    return [str(name) for name in daemon.ListNames()
            if name.startswith(":") and daemon.GetConnectionUnixProcessID(name) == pid]


def settle(pid, seconds=3):
    time.sleep(seconds)
    return anonymous_kib(pid)


def click_flood(bus, name, label, clicks=FLOOD + 1):
    menu = dbus.Interface(bus.get_object(name, "/MenuBar"), MENU)
    _, (_, _, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
    item = next(child[0] for child in children if child[1].get("label") == label)
    events = dbus.Array([dbus.Struct((item, "clicked", dbus.Int32(0, variant_level=1),
                                      dbus.UInt32(0)), signature="isvu")] * clicks,
                        signature="(isvu)")
    waited = []

    def ask_layout():
        time.sleep(0.2)
        other = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        started = time.monotonic()
        dbus.Interface(other.get_object(name, "/MenuBar"), MENU).GetLayout(
            0, -1, dbus.Array([], signature="s"), timeout=600)
        waited.append(time.monotonic() - started)

    asker = threading.Thread(target=ask_layout)
    asker.start()
    started = time.monotonic()
    menu.EventGroup(events, timeout=600)
    took = time.monotonic() - started
    asker.join()
    return f"{took:.2f} s, GetLayout meanwhile {waited[0]:.2f} s"


def closed_flood(destinations):
    # A connection of its own: the server's serves on another thread.
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    started = time.monotonic()
    for destination in destinations:
        for number in range(FLOOD // len(destinations)):
            signal = dbus.lowlevel.SignalMessage("/org/freedesktop/Notifications", NOTIFICATIONS,
                                                 "NotificationClosed")
            if destination:
                signal.set_destination(destination)
            signal.append(dbus.UInt32(1000 + number), dbus.UInt32(2), signature="uu")
            bus.send_message(signal)
    bus.flush()
    return f"{time.monotonic() - started:.2f} s to send"


def main():
    # The server's connection alone serves on the GLib loop; the floods go out on connections
    # without one.
    bus = dbus.SessionBus(mainloop=DBusGMainLoop())
    work = tempfile.mkdtemp(prefix="tessaloon-floods-")
    watcher = subprocess.Popen([sys.executable, os.path.join(BENCH_DIR, "watcher.py"),
                                os.path.join(work, "watcher.log")], stdout=subprocess.PIPE)
    watcher.stdout.readline()
    server = NotificationServer(bus)
    bus.request_name(NOTIFICATIONS)
    loop = GLib.MainLoop()
    threading.Thread(target=loop.run, daemon=True).start()
    env = dict(os.environ, APPDATA=os.path.join(work, "roaming"), HOME=os.path.join(work, "home"),
               LD_PRELOAD=FAKETIME_LIB, FAKETIME="+0 x60", FAKETIME_DONT_FAKE_MONOTONIC="1")
    os.makedirs(env["HOME"])
    program = subprocess.Popen([sys.argv[1]], env=env, stdout=subprocess.DEVNULL)
    pid = program.pid
    for _ in range(400):
        name = item_name(bus, pid)
        if name and server.shown > 0:
            break
        time.sleep(0.1)
    else:
        raise RuntimeError("no icon on the bus, or no reminder shown within 40 s")
    connections = program_connections(bus, pid)
    floods = [
        ("EventGroup, 300,001 clicks of \"На паузе\"", lambda: click_flood(bus, name, "На паузе")),
        ("EventGroup, 300,001 clicks of \"Библиотека упражнений\"",
         lambda: click_flood(bus, name, "Библиотека упражнений")),
        ("NotificationClosed x 300,000, broadcast", lambda: closed_flood([None])),
        ("NotificationClosed x 300,000, to each connection", lambda: closed_flood(connections)),
    ]
    # The library window opens and comes to the front once before, so that what it takes for
    # itself is not counted as the flood's.
    for _ in range(2):
        click_flood(bus, name, "Библиотека упражнений", 1)
        settle(pid)
    print(f"{'flood':58} {'before':>10} {'after':>10} {'growth':>9}  time")
    kept = []
    for title, flood in floods:
        before = settle(pid)
        took = flood()
        after = settle(pid)
        print(f"{title:58} {before:>7} kB {after:>7} kB {after - before:>6} kB  {took}", flush=True)
        if after - before > GROWTH_LIMIT_KIB:
            kept.append(title)
    program.terminate()
    program.wait(10)
    watcher.terminate()
    loop.quit()
    for title in kept:
        print(f"OVER: {title} left more than {GROWTH_LIMIT_KIB} kB behind")
    return 1 if kept else 0


if __name__ == "__main__":
    sys.exit(main())

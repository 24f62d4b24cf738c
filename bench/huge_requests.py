#!/usr/bin/python3
"""What one huge D-Bus request costs the running program: its resident memory before the request,
at its peak and once it has settled, how long the reply took and whether the icon stayed on the
bus. Run inside an X display and a session bus (huge_requests.sh does both): huge_requests.py PROGRAM.
"""

import os
import subprocess
import sys
import tempfile
import time

import dbus

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
MENU = "com.canonical.dbusmenu"
ITEM = "org.kde.StatusNotifierItem"


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def item_name(bus, pid):
    for name in bus.list_names():
        if name.startswith(f"{ITEM}-{pid}-"):
            return str(name)
    return None


def start_program(bus, work, case):
    env = dict(os.environ, APPDATA=os.path.join(work, case, "roaming"),
               HOME=os.path.join(work, case, "home"))
    os.makedirs(env["HOME"])
    program = subprocess.Popen([sys.argv[1]], env=env, stdout=subprocess.DEVNULL)
    for _ in range(200):
        name = item_name(bus, program.pid)
        if name:
            time.sleep(2)
            return program, name
        time.sleep(0.05)
    raise RuntimeError("the program's icon never came on the bus")


def main():
    bus = dbus.SessionBus()
    work = tempfile.mkdtemp(prefix="tessaloon-huge-")
    watcher = subprocess.Popen([sys.executable, os.path.join(BENCH_DIR, "watcher.py"),
                                os.path.join(work, "watcher.log")], stdout=subprocess.PIPE)
    watcher.stdout.readline()
    million = dbus.Array([i % 12 for i in range(1_000_000)], signature="i")
    events = dbus.Array([dbus.Struct((100 + i, "clicked", dbus.Int32(0), dbus.UInt32(0)),
                                     signature="isvu") for i in range(500_000)], signature="(isvu)")
    no_names = dbus.Array([], signature="s")
    cases = [
        ("GetGroupProperties, 1,000,000 ids",
         lambda menu, props: len(menu.GetGroupProperties(million, no_names, timeout=300))),
        ("EventGroup, 500,000 unknown ids",
         lambda menu, props: len(menu.EventGroup(events, timeout=300))),
        ("AboutToShowGroup, 1,000,000 ids",
         lambda menu, props: len(menu.AboutToShowGroup(million, timeout=300)[0])),
        ("ToolTip, 200 reads: picture bytes",
         lambda menu, props: sum(len(p[2]) for _ in range(200) for p in props.Get(ITEM, "ToolTip")[1])),
    ]
    print(f"{'request':36} {'before':>10} {'peak':>10} {'after':>10} {'reply':>9} {'time':>8} icon")
    for number, (title, call) in enumerate(cases):
        program, name = start_program(bus, work, str(number))
        menu = dbus.Interface(bus.get_object(name, "/MenuBar"), MENU)
        props = dbus.Interface(bus.get_object(name, "/StatusNotifierItem"),
                               "org.freedesktop.DBus.Properties")
        with open(f"/proc/{program.pid}/clear_refs", "w") as refs:
            refs.write("5")
        before = status_kib(program.pid, "VmRSS")
        started = time.monotonic()
        try:
            size = call(menu, props)
        except dbus.DBusException as failure:
            size = failure.get_dbus_name().split(".")[-1]
        took = time.monotonic() - started
        time.sleep(2)
        peak = status_kib(program.pid, "VmHWM")
        after = status_kib(program.pid, "VmRSS")
        icon = "yes" if item_name(bus, program.pid) else "GONE"
        print(f"{title:36} {before:>7} kB {peak:>7} kB {after:>7} kB {size!s:>9} {took:>7.2f}s {icon}",
              flush=True)
        program.terminate()
        program.wait(10)
    watcher.terminate()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A minimal org.kde.StatusNotifierWatcher for the footprint bench.

Owns the watcher name on the session bus, claims a host is present, and appends one line per
item registration to the log file: "<time.monotonic()> <sender> <argument>". Once the name is
owned it writes "ready" to standard output, so a launcher can start the program only then.
"""

import argparse
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, WATCHER_PATH)
        self._bus = bus
        self._log = log
        self._items = {}  # item id -> the bus name that owns it
        bus.add_signal_receiver(
            self._on_owner_changed, "NameOwnerChanged", "org.freedesktop.DBus"
        )

    @dbus.service.method(WATCHER_NAME, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender):
        now = time.monotonic()
        self._log.write(f"{now:.6f} {sender} {service}\n")
        self._log.flush()
        # An item may pass its object path instead of a bus name; the sender is then the service.
        item = f"{sender}{service}" if service.startswith("/") else str(service)
        self._items[item] = str(sender)
        self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER_NAME, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(sorted(self._items), signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        properties = self._properties()
        if interface != WATCHER_NAME or name not in properties:
            raise dbus.exceptions.DBusException(
                f"no property {interface}.{name}",
                name="org.freedesktop.DBus.Error.UnknownProperty",
            )
        return properties[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties() if interface == WATCHER_NAME else {}

    def _on_owner_changed(self, name, old_owner, new_owner):
        if new_owner:
            return
        for item, owner in list(self._items.items()):
            if owner == name or item == name:
                del self._items[item]
                self.StatusNotifierItemUnregistered(item)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log", help="file to append registrations to")
    args = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    with open(args.log, "a", encoding="utf-8") as log:
        watcher = Watcher(bus, log)
        reply = bus.request_name(WATCHER_NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        if reply != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
            print(f"could not own {WATCHER_NAME}", file=sys.stderr)
            return 1
        watcher.StatusNotifierHostRegistered()
        print("ready", flush=True)
        loop = GLib.MainLoop()
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)  # SIGTERM ends it quietly
        loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Runs the built program with its clock sped up 60 times (libfaketime), a minute a second,
against a notification server of our own that answers its reminders as a person would: a snooze
brings that category back ten minutes after the click with the same item, whatever its interval,
while the other categories keep their countdowns; "done", a click on the body, closing and
expiring change nothing; the history keeps each answer. A server without actions gets none.
Run inside an X display and a session bus: answer_run_test.py PROGRAM."""

import csv
import glob
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from catalog import run_language, text
from needs import needs

needs("libfaketime", "python3-gi")

from gi.repository import Gio, GLib  # noqa: E402  (checked first)

NOTIFICATIONS = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
INTERFACE_XML = f"""<node><interface name="{NOTIFICATIONS}">
  <method name="GetCapabilities"><arg direction="out" type="as"/></method>
  <method name="GetServerInformation">
    <arg direction="out" type="s"/><arg direction="out" type="s"/>
    <arg direction="out" type="s"/><arg direction="out" type="s"/>
  </method>
  <method name="Notify">
    <arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{{sv}}"/><arg type="i"/><arg direction="out" type="u"/>
  </method>
  <method name="CloseNotification"><arg type="u"/></method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""
LANGUAGE = run_language()
ACTIONS = ["default", "", "done", text(LANGUAGE, "Reminder", "Сделано"),
           "snooze", text(LANGUAGE, "Reminder", "Через 10 минут")]
EXPIRED, CLOSED_BY_PERSON, CLOSED_BY_CALL = 1, 2, 3
SPEED = 60  # program seconds per real second
MOVEMENT, EYE, POSTURE = (text(LANGUAGE, "Reminder", title)
                          for title in ("Пора размяться!", "Дай отдых глазам", "Проверь осанку"))

failures = []


def fail(text):
    failures.append(text)
    print(f"FAIL: {text}", flush=True)


class NotificationServer:
    """Owns org.freedesktop.Notifications on a connection of its own, served by GLib's main loop
    on a thread of its own. Keeps each Notify with the moment it came (time.monotonic())."""

    def __init__(self, capabilities):
        self._capabilities = capabilities
        self._changed = threading.Condition()
        self.calls = []
        self._next_id = 1000  # far from 1, so that an id taken for a count shows
        address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
        self._bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML).interfaces[0]
        self._bus.register_object(NOTIFICATIONS_PATH, interface, self._method_called)
        owned = self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "RequestName",
                                    GLib.Variant("(su)", (NOTIFICATIONS, 4)), None,
                                    Gio.DBusCallFlags.NONE, -1, None)
        if owned.unpack()[0] != 1:
            raise RuntimeError(f"{NOTIFICATIONS} is someone else's")
        self._loop = GLib.MainLoop()
        threading.Thread(target=self._loop.run, daemon=True).start()

    def _method_called(self, _bus, _sender, _path, _interface, method, parameters, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (self._capabilities,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("answer-run", "tests", "1", "1.2")))
        elif method == "Notify":
            app, _replaces, _icon, summary, body, actions, _hints, _timeout = parameters.unpack()
            with self._changed:
                call = {"id": self._next_id, "at": time.monotonic(), "app": app,
                        "summary": summary, "body": body, "actions": actions}
                self._next_id += 1
                self.calls.append(call)
                self._changed.notify_all()
            invocation.return_value(GLib.Variant("(u)", (call["id"],)))
        else:
            invocation.return_value(None)
            self.close(parameters.unpack()[0], CLOSED_BY_CALL)

    def wait_for_call(self, index, until):
        """The index-th Notify (from 0), once it has come; none by the monotonic moment until."""
        with self._changed:
            self._changed.wait_for(lambda: len(self.calls) > index,
                                   max(0, until - time.monotonic()))
            return self.calls[index] if len(self.calls) > index else None

    def _emit(self, signal, signature, values):
        self._bus.emit_signal(None, NOTIFICATIONS_PATH, NOTIFICATIONS, signal,
                              GLib.Variant(signature, values))
        self._bus.flush_sync(None)

    def invoke(self, notification_id, key):
        """What a server sends when a button is pressed: the action, then the close."""
        self._emit("ActionInvoked", "(us)", (notification_id, key))
        self.close(notification_id, CLOSED_BY_PERSON)

    def close(self, notification_id, reason):
        self._emit("NotificationClosed", "(uu)", (notification_id, reason))

    def output(self):
        """What the program has written so far."""
        with open(self.out.name, "rb") as written:
            return written.read().decode(errors="replace")

    def stop(self):
        self._bus.close_sync(None)
        self._loop.quit()


class Run:
    """The program with a fresh settings folder, the given intervals and more settings, its clock
    sped up."""

    def __init__(self, work, intervals, more=None):
        self.env = dict(os.environ, APPDATA=os.path.join(work, "appdata"),
                        HOME=os.path.join(work, "home"),
                        XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
        settings = os.path.join(self.env["APPDATA"], "Tessaloon")
        os.makedirs(settings)
        os.makedirs(self.env["HOME"])
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        record = {"intervals_min": {"movement": 45, "eye": 45, "posture": 45, "water": 45},
                  "enabled": {key: False for key in ("movement", "eye", "posture", "water")},
                  "autostart": False, "paused": False, "language": LANGUAGE}
        for key, minutes in intervals.items():
            record["intervals_min"][key] = minutes
            record["enabled"][key] = True
        record.update(more or {})
        with open(os.path.join(settings, "config.json"), "w", encoding="utf-8") as file:
            json.dump(record, file)
        faketime = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")[0]
        self.out = open(os.path.join(work, "out"), "w+b")
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            [sys.argv[1]], stdout=self.out, stderr=subprocess.STDOUT,
            env=dict(self.env, LD_PRELOAD=faketime, FAKETIME=f"+0 x{SPEED}",
                     FAKETIME_DONT_FAKE_MONOTONIC="1", ASAN_OPTIONS="verify_asan_link_order=0"))

    def history(self):
        """The history as --export-history prints it while the program runs: a dict per row."""
        exported = subprocess.run([sys.argv[1], "--export-history"], env=self.env,
                                  capture_output=True, timeout=60)
        if exported.returncode != 0:
            fail(f"--export-history ended with {exported.returncode}: {exported.stderr.decode()}")
        return list(csv.DictReader(io.StringIO(exported.stdout.decode())))

    def output(self):
        """What the program has written so far."""
        with open(self.out.name, "rb") as written:
            return written.read().decode(errors="replace")

    def stop(self):
        self.process.terminate()
        try:
            if self.process.wait(timeout=20) != 0:
                fail(f"SIGTERM ended the program with {self.process.returncode}")
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            fail("the program did not end on SIGTERM")
        with self.out:
            self.out.seek(0)
            return self.out.read().decode(errors="replace")


def by_summary(calls, summary):
    return [call for call in calls if call["summary"] == summary]


def answer_as_a_person(server, last_summary, count, until):
    """Answers the reminders as they come, until the count-th of last_summary has come: the first
    movement and posture reminders are snoozed at once, the first eye reminder is done 2.5 minutes
    after it came, the second is clicked on, the third expires, the fourth is closed; the second
    movement one is snoozed once the third has come, when it is no longer the latest. Gives the
    moments of the clicks by notification id."""
    clicked = {}
    later = []  # (moment, id, key) of the answers given after a while

    def answer(call, key):
        server.invoke(call["id"], key)
        clicked[call["id"]] = time.monotonic()

    index = 0
    while len(by_summary(server.calls, last_summary)) < count:
        call = server.wait_for_call(index, min([until] + [moment for moment, _, _ in later]))
        for pending in [entry for entry in later if entry[0] <= time.monotonic()]:
            later.remove(pending)
            answer({"id": pending[1]}, pending[2])
        if call is None:
            if time.monotonic() >= until:
                return clicked
            continue
        index += 1
        nth = len(by_summary(server.calls[:index], call["summary"]))
        if call["summary"] in (MOVEMENT, POSTURE) and nth == 1:
            answer(call, "snooze")
        elif call["summary"] == MOVEMENT and nth == 3:
            answer(by_summary(server.calls, MOVEMENT)[1], "snooze")
        elif call["summary"] == EYE and nth == 1:
            later.append((call["at"] + 2.5, call["id"], "done"))
        elif call["summary"] == EYE and nth == 2:
            answer(call, "default")
        elif call["summary"] == EYE and nth in (3, 4):
            server.close(call["id"], EXPIRED if nth == 3 else CLOSED_BY_PERSON)
    return clicked


def check_answers(server, run):
    """Movement every 4 minutes, eye every 5, posture every 15."""
    clicked = answer_as_a_person(server, POSTURE, 2, run.started + 45)
    rows = run.history()
    calls = list(server.calls)
    for call in calls:
        if call["actions"] != ACTIONS or call["app"] != "Tessaloon":
            fail(f"Notify from {call['app']} with the actions {call['actions']}")
    shown = {name: first_shown(calls, title, count)
             for name, title, count in (("movement", MOVEMENT, 4), ("eye", EYE, 4),
                                        ("posture", POSTURE, 2))}
    figures = {}
    # Snoozed: back ten minutes after the click, longer (movement) and shorter (posture) than the
    # interval, with the same item.
    for name in ("movement", "posture"):
        snoozed, again = shown[name][:2]
        if snoozed:
            figures[name] = check_gap(f"the snoozed {name} reminder", clicked[snoozed["id"]],
                                      again, 9, 13)
        if snoozed and again and again["body"] != snoozed["body"]:
            fail(f"the snoozed {name} reminder came back as {again['body']!r}, "
                 f"not {snoozed['body']!r}")
    # A snooze of a reminder that is no longer the latest: the countdown goes on.
    figures["stale"] = check_gap("movement after a stale snooze", shown["movement"][2],
                                 shown["movement"][3], 3, 5.5)
    # Eye keeps its own countdown through the snoozes, "done" given after a while included.
    figures["eye"] = [check_gap("eye", earlier, later, 4, 6.5)
                      for earlier, later in zip(shown["eye"], shown["eye"][1:])]
    check_history(rows, shown, {"movement": ["snoozed", "snoozed", "none"],
                                "eye": ["done", "done", "expired", "closed"],
                                "posture": ["snoozed", "none"]})
    return figures


def first_shown(calls, summary, count):
    """The reminders titled summary, at least count of them: None for each that did not come."""
    shown = by_summary(calls, summary)
    return shown + [None] * max(0, count - len(shown))


def check_gap(what, earlier, later, low, high):
    """later came between low and high real seconds after earlier (a moment or a Notify)."""
    if earlier is None or later is None:
        return fail(f"{what}: it did not come")
    gap = later["at"] - (earlier if isinstance(earlier, float) else earlier["at"])
    if not low <= gap <= high:
        fail(f"{what}: came {gap:.2f} s later, not within {low}-{high} s")
    return gap


def check_history(rows, shown, outcomes):
    """The first rows of each category, oldest first, name the items shown (by their source text,
    whatever the language shown) and the outcomes."""
    for category, expected in outcomes.items():
        kept = [row for row in rows if row["category"] == category]
        if [row["outcome"] for row in kept[:len(expected)]] != expected:
            fail(f"the history of {category} says {[row['outcome'] for row in kept]}, "
                 f"not {expected} first")
        for row, call in zip(kept, shown[category]):
            if call and text(LANGUAGE, "Exercise", row["item"]) not in call["body"]:
                fail(f"the history names {row['item']!r} for {call['body']!r}")


def check_no_actions(server, _run):
    """Movement every minute; a server without actions."""
    for index in range(2):
        call = server.wait_for_call(index, time.monotonic() + 20)
        if call is None:
            return fail(f"only {index} reminders on a server without actions")
        if call["actions"]:
            fail(f"actions {call['actions']} sent to a server without them")
    return len(server.calls)


def in_session(work, capabilities, intervals, check):
    server = NotificationServer(capabilities)
    run = Run(work, intervals)
    try:
        result = check(server, run)
    finally:
        output = run.stop()
        server.stop()
    if failures:
        print(f"the program wrote:\n{output}")
        print("the server heard:")
        for call in server.calls:
            print(f"  {call['at'] - run.started:7.2f} s {call['id']} {call['summary']}: "
                  f"{call['body']} {call['actions']}")
    return result


def main():
    work = tempfile.mkdtemp(prefix="tessaloon-answers-")
    try:
        figures = in_session(os.path.join(work, "actions"), ["actions", "body"],
                             {"movement": 4, "eye": 5, "posture": 15}, check_answers)
        plain = None
        if not failures:
            plain = in_session(os.path.join(work, "plain"), ["body"], {"movement": 1},
                               check_no_actions)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print(f"answer run: snoozed movement back {figures['movement']:.2f} s after the click, "
          f"posture {figures['posture']:.2f} s (10 program minutes: 10 s); after a stale snooze "
          f"movement {figures['stale']:.2f} s on (4 s); eye gaps "
          f"{', '.join(f'{gap:.2f}' for gap in figures['eye'])} s (5 s); {plain} reminders "
          "without actions on a server that has none")


if __name__ == "__main__":
    main()
